#!/usr/bin/env python3
"""Writes the hostile inputs whose cost the program must bound, into the folder given:

  text-bomb.cellwright     245 KB whose project.json inflates to 240 MB
  records-bomb.cellwright  100,000 frame records in a few hundred kilobytes
  pictures-bomb.cellwright two stored "pictures" of 1 GB each, about 2 MB compressed
  frames-bomb.gif          a GIF of 100,000 one-pixel frames (needs ffmpeg)
  columns.cellwright       a layout of 2147483647 columns

Measure each with /usr/bin/time -v, for example:
  /usr/bin/time -v build/bin/cellwright-cli --sheet out.png FOLDER/text-bomb.cellwright
"""
import json
import os
import subprocess
import sys
import zipfile

folder = sys.argv[1] if len(sys.argv) > 1 else "."
os.makedirs(folder, exist_ok=True)

def frame(i, path):
    rect = {"x": 0, "y": 0, "width": 1, "height": 1}
    return {"imageFrame": "", "frameRect": rect, "imageSize": {"width": 1, "height": 1},
            "imageSheetClippingRect": rect, "imageClippingRect": {"x": 0, "y": 0, "width": 0, "height": 0},
            "imageTrimRect": rect, "file": {"path": path, "absolutePath": path}}

def document(frames, columns=1):
    return {"format": "Cellwright project", "version": 1,
            "layout": {"columns": columns, "cellWidth": 1, "cellHeight": 1, "widthPadding": 0, "heightPadding": 0,
                       "customCellSize": False, "powerOfTwo": False, "sheetPadding": {"width": 0, "height": 0}},
            "frames": frames}

def write(name, entries):
    with zipfile.ZipFile(os.path.join(folder, name), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for entry, data in entries:
            archive.writestr(entry, data)

# A document padded with spaces after its JSON: a valid start, 240 MB inflated.
text = json.dumps(document([frame(0, "a.png")])).encode()
write("text-bomb.cellwright", [("project.json", text + b" " * (240 * 1024 * 1024 - len(text)))])
write("records-bomb.cellwright",
      [("project.json", json.dumps(document([frame(i, "a.png") for i in range(100000)])).encode())])
big = document([dict(frame(0, ""), file={"embedded": "frames/1.png", "name": "a.png"}),
                dict(frame(1, ""), file={"embedded": "frames/2.png", "name": "b.png"})])
write("pictures-bomb.cellwright", [("project.json", json.dumps(big).encode()),
                                   ("frames/1.png", b"\x89PNG\r\n\x1a\n" + bytes(1024 ** 3)),
                                   ("frames/2.png", b"\x89PNG\r\n\x1a\n" + bytes(1024 ** 3))])
write("columns.cellwright", [("project.json", json.dumps(document([frame(0, "a.png")], 2147483647)).encode())])
subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:size=2x2:rate=100", "-vf", "scale=1:1",
                "-frames:v", "100000", os.path.join(folder, "frames-bomb.gif")], check=True)
for name in sorted(os.listdir(folder)):
    print(name, os.path.getsize(os.path.join(folder, name)))
