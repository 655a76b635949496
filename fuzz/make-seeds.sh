#!/usr/bin/env bash
# Writes one small picture in every still format the program reads, as the
# starting corpus of the decoder fuzzer. Needs ImageMagick's `convert`
# (scripts/install-fuzz-deps.sh installs it). Usage: make-seeds.sh OUTPUT_DIR
set -euo pipefail

out=${1:?usage: make-seeds.sh OUTPUT_DIR}
mkdir -p "$out"
command -v convert >/dev/null || { echo "ImageMagick's convert is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A small picture with colour, a gradient and partial transparency, so that
# every decoder path (palette, grey, alpha) has something to do.
convert -size 8x6 gradient:red-blue \( -size 8x6 gradient:white-black \) \
        -alpha off -compose copy_opacity -composite "$work/base.png"

write() { # name, then convert options placed before the output
  local name=$1; shift
  if convert "$work/base.png" "$@" "$out/$name" 2>/dev/null && [ -s "$out/$name" ]; then
    echo "seed $name"
  else
    rm -f "$out/$name"
    echo "skipped $name (this ImageMagick cannot write it)" >&2
  fi
}

write rgba.png
write rgb.png -alpha off
convert "$work/base.png" -colors 16 "PNG8:$out/palette.png" && echo "seed palette.png"
convert "$work/base.png" -colorspace gray -alpha off "PNG8:$out/grey.png" && echo "seed grey.png"
convert "$work/base.png" -colorspace gray -alpha off -depth 16 "PNG48:$out/grey16.png" 2>/dev/null \
  || convert "$work/base.png" -colorspace gray -alpha off -depth 16 "$out/grey16.png"
echo "seed grey16.png"
write rgba64.png -depth 16
write photo.jpg -alpha off
write grey.jpg -alpha off -colorspace gray
write cmyk.jpg -alpha off -colorspace cmyk
write rgba.tga
write rgb.bmp -alpha off -define bmp:format=bmp3
write mono.bmp -alpha off -monochrome -define bmp:format=bmp3
write anim.gif
write icon.ico
write picture.pcx -alpha off
write picture.pict -alpha off
write layers.psd
write sun.ras -alpha off
write picture.sgi
# WBMP has no signature: FreeImage cannot tell it from content, so this seed only
# reaches the decoder under a name ending in .wbmp.
write mono.wbmp -alpha off -monochrome
write picture.webp
write mono.xbm -alpha off -monochrome
write picture.xpm
write picture.dds
write picture.exr
write picture.pfm -alpha off
write picture.mng
write picture.jng -alpha off
write picture.tif
write cmyk.tif -alpha off -colorspace cmyk
write picture.ppm -alpha off
write picture.pgm -alpha off -colorspace gray
write picture.pbm -alpha off -monochrome
write picture.hdr -alpha off
write picture.jp2
# Photo CD has a fixed size of 768 x 512 (over 700 KB), too slow to mutate; it is left out.
write picture.iff -alpha off
