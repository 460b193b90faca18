#!/usr/bin/env bash
# Photos with known dates for the workbench's window tests: a minimal JPEG and
# a minimal TIFF, whose Exif DateTimeOriginal is written by exiftool (not by
# this program's code), and copies whose Exif is damaged or cut short.
# Usage: make_photos.sh <folder>
# Without exiftool the folder holds only the file "no-exiftool", and the tests
# that need the photos say so and skip.
set -euo pipefail
out=$1
rm -rf "$out" "$out.tmp"
mkdir -p "$out.tmp"
if ! command -v exiftool >/dev/null 2>&1; then
  echo "make_photos.sh: exiftool is not installed; the photo tests will be skipped" >&2
  mkdir -p "$out"
  : >"$out/no-exiftool"
  : >"$out/made"
  exit 0
fi
cd "$out.tmp"

# One grey pixel: the smallest image each format takes; exiftool adds the rest.
python3 - <<'PY'
import struct
jpeg = (b"\xFF\xD8"
        + b"\xFF\xDB\x00\x43\x00" + bytes([1] * 64)
        + b"\xFF\xC0\x00\x0B\x08\x00\x01\x00\x01\x01\x01\x11\x00"
        + b"\xFF\xC4\x00\x14\x00\x01" + bytes(16) + b"\x00"
        + b"\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00" + b"\x00"
        + b"\xFF\xD9")
open("plain.jpg", "wb").write(jpeg)
entries = [(256, 3, 1, 1), (257, 3, 1, 1), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
           (273, 4, 1, 0), (277, 3, 1, 1), (278, 3, 1, 1), (279, 4, 1, 1)]
ifd_size = 2 + 12 * len(entries) + 4
pixel_at = 8 + ifd_size
tiff = b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", len(entries))
for tag, kind, count, value in entries:
    if tag == 273:
        value = pixel_at
    packed = struct.pack("<HHI", tag, kind, count)
    packed += struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value)
    tiff += packed
tiff += struct.pack("<I", 0) + b"\x80"
open("plain.tif", "wb").write(tiff)
PY

stamp() {  # from, to, date
  cp "$1" "$2"
  exiftool -q -overwrite_original -DateTimeOriginal="$3" "$2"
  [ "$(exiftool -s3 -DateTimeOriginal "$2")" = "$3" ]
}
stamp plain.jpg first.jpg "2025:04:01 14:30:12"
stamp plain.jpg second.jpg "2025:04:01 14:30:59"
stamp plain.tif third.tif "2025:04:02 08:05:00"
cp plain.jpg no-exif.jpg

# Damaged copies of first.jpg: cut inside its Exif segment; the pointer to the
# Exif directory sent far beyond the data; the same pointer sent back to the
# first directory (a cycle).
head -c 60 first.jpg >cut-short.jpg
python3 - <<'PY'
import struct
data = bytearray(open("first.jpg", "rb").read())
tiff = data.index(b"Exif\x00\x00") + 6
big = data[tiff:tiff + 2] == b"MM"
tag = b"\x87\x69" if big else b"\x69\x87"
at = data.index(tag, tiff)
value_at = at + 8
def put(value):
    copy = bytearray(data)
    copy[value_at:value_at + 4] = struct.pack(">I" if big else "<I", value)
    return copy
open("damaged.jpg", "wb").write(put(0xFFFFFFF0))
open("cyclic.jpg", "wb").write(put(8))
PY

rm plain.jpg plain.tif
cd - >/dev/null
mv "$out.tmp" "$out"
: >"$out/made"
