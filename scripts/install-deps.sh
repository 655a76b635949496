#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need
# (with --tests, also those only the tests need).
# Quiet and quick when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qtbase5-dev qtdeclarative5-dev qtquickcontrols2-5-dev libqt5svg5-dev qttools5-dev qttools5-dev-tools
  qml-module-qtquick2 qml-module-qtquick-controls2 qml-module-qtquick-templates2
  qml-module-qtquick-layouts qml-module-qtquick-window2 qml-module-qtqml-models2
  qml-module-qtquick-dialogs qml-module-qtquick-controls qml-module-qtquick-privatewidgets
  qml-module-qt-labs-platform qml-module-qt-labs-settings qml-module-qt-labs-folderlistmodel
  qml-module-qttest qml-module-qtgraphicaleffects
  libfreeimage-dev libpng-dev zlib1g-dev libdeflate-dev libzip-dev libseccomp-dev ffmpeg libbenchmark-dev
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core xdg-utils
  desktop-file-utils appstream shared-mime-info help2man man-db
)
# With --tests, what only the tests need besides: the browser the engine test
# drives, and Node.js with npm for its packages (Debian's, unless a Node.js and
# the npm that comes with it are installed already).
if [ "${1:-}" = "--tests" ]; then
  packages+=(chromium)
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"
