#!/usr/bin/env bash
# Photos with known dates for the workbench's tests, in the layouts cameras and
# libraries write: JPEG and TIFF files whose Exif DateTimeOriginal exiftool
# wrote (not this program's code), a JPEG whose Exif follows 150 KB of XMP,
# TIFFs whose directory libtiff (tiffset) rewrote after the pixels that
# ImageMagick wrote, Olympus ORF and Panasonic RW2 headers that exiftool
# writes into, BigTIFF, a date in IFD0 and an Exif directory reached only
# through a sub-IFD (written by hand), dates no calendar has, and damaged
# copies. dates.txt lists every photo with what `exiftool -DateTimeOriginal`
# reads from it ("-" for nothing): the tests expect that date, or nothing
# where it is not a day of the calendar.
# Usage: make_photos.sh <folder>
# Without exiftool, libtiff's tools or ImageMagick the folder holds only the
# file "no-exiftool", and the tests that need the photos say so and skip.
set -euo pipefail
out=$1
rm -rf "$out" "$out.tmp"
mkdir -p "$out.tmp"
missing=""
for tool in exiftool tiffset tiffdump convert; do
  command -v $tool >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
  echo "make_photos.sh: not installed:$missing (scripts/setup.sh); the photo tests will be skipped" >&2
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
        + b"\xFF\xC4\x00\x14\x00\x01" + bytes(15) + b"\x00"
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

# Exif after large XMP segments: exiftool writes the XMP (a standard and
# extended XMP segments, 150 KB), then the Exif segment is moved behind them.
stamp plain.jpg xmp.jpg "2024:02:29 23:59:58"
python3 -c 'print("x" * 150000)' >description.txt
exiftool -q -overwrite_original '-XMP-dc:Description<=description.txt' xmp.jpg
rm description.txt
python3 - <<'PY'
data = open("xmp.jpg", "rb").read()
segments, at = [], 2
while data[at + 1] != 0xDA:
    length = data[at + 2] << 8 | data[at + 3]
    segments.append(data[at:at + 2 + length])
    at += 2 + length
exif = [s for s in segments if s[4:10] == b"Exif\x00\x00"]
xmp = [s for s in segments if s[4:9] == b"http:"]
rest = [s for s in segments if s not in exif and s not in xmp]
assert len(exif) == 1 and sum(map(len, xmp)) > 140000
open("exif-after-xmp.jpg", "wb").write(data[:2] + b"".join(xmp + exif + rest) + data[at:])
PY
rm xmp.jpg
cp plain.jpg little.jpg
exiftool -q -overwrite_original -ExifByteOrder=Little-endian -DateTimeOriginal="2022:12:31 00:00:00" little.jpg

# Dates a calendar does not have, and leap days.
stamp plain.jpg feb-30.jpg "2023:02:30 10:00:00"
stamp plain.jpg apr-31.jpg "2023:04:31 10:00:00"
stamp plain.jpg 1900-feb-29.jpg "1900:02:29 10:00:00"
stamp plain.jpg 2000-feb-29.jpg "2000:02:29 10:00:00"

# The directory after the pixels: ImageMagick writes 90 KB of pixels, exiftool
# the date, and libtiff (tiffset) rewrites IFD0 at the end of the file.
for order in LSB MSB; do
  convert -size 300x300 xc:gray -depth 8 -compress none -endian $order pixels.tif
  exiftool -q -overwrite_original -DateTimeOriginal="2018:05:06 07:08:09" pixels.tif
  tiffset -s ImageDescription "directory rewritten by libtiff" pixels.tif
  ifd0=$(tiffdump pixels.tif | sed -n 's/^Directory 0: offset \([0-9]*\).*/\1/p')
  [ "$ifd0" -gt 65536 ]
  mv pixels.tif "directory-last-$order.tif"
done

# Camera raw headers, written into by exiftool: Olympus ORF ("IIRO") and
# Panasonic RW2 ("IIU").
header() {  # from, to, first four bytes (printf), date
  cp "$1" "$2"
  printf "$3" | dd of="$2" bs=1 conv=notrunc status=none
  exiftool -q -overwrite_original -DateTimeOriginal="$4" "$2"
}
convert -size 64x64 xc:gray -depth 8 -compress none raw.tif
header raw.tif olympus.orf 'IIRO' "2017:03:04 05:06:07"
header raw.tif panasonic.rw2 'IIU\0' "2016:07:08 09:10:11"
rm raw.tif

# Layouts no tool here writes, by hand: BigTIFF in both byte orders, the date
# in IFD0, the Exif directory reached only through a sub-IFD, and a chain of
# IFDs that loops.
python3 - <<'PY'
import struct

def tiff(order, big, dirs, date):
    """dirs: (entries, index of the next directory or None); an entry is
    (tag, type, values), where "->k" stands for the offset of directory k; an
    ASCII entry (type 2) holds its value or the date, after the directories."""
    e = "<" if order == "II" else ">"
    off, cnt, entry, head = ("Q", "Q", 20, 16) if big else ("I", "H", 12, 8)
    width = struct.calcsize(e + off)
    starts = [head]
    for entries, _ in dirs:
        starts.append(starts[-1] + struct.calcsize(e + cnt) + entry * len(entries) + width)
    text_at = starts.pop()
    texts = bytearray()
    out = bytearray(order.encode())
    out += struct.pack(e + "HHHQ", 43, 8, 0, head) if big else struct.pack(e + "HI", 42, head)
    for entries, nxt in dirs:
        out += struct.pack(e + cnt, len(entries))
        for tag, kind, values in entries:
            if kind == 2:
                text = (values[0] if values else date).encode() + b"\0"
                count, field = len(text), struct.pack(e + off, text_at + len(texts))
                texts += text
            else:
                values = [starts[int(v[2:])] if isinstance(v, str) else v for v in values]
                fmt = {3: "H", 4: "I", 13: "I", 16: "Q", 18: "Q"}[kind]
                count = len(values)
                field = b"".join(struct.pack(e + fmt, v) for v in values).ljust(width, b"\0")
            out += struct.pack(e + "HH" + off, tag, kind, count) + field
        out += struct.pack(e + off, 0 if nxt is None else starts[nxt])
    return bytes(out + texts)

image = [(256, 3, [1]), (257, 3, [1]), (258, 3, [8]), (262, 3, [1])]
date = [(0x9003, 2, [])]
layouts = {
    "bigtiff-II.tif": ("II", True, [(image + [(0x8769, 18, ["->1"])], None), (date, None)],
                       "2015:01:02 03:04:05"),
    "bigtiff-MM.tif": ("MM", True, [(image + [(0x8769, 16, ["->1"])], None), (date, None)],
                       "2014:05:06 07:08:09"),
    "date-in-ifd0.tif": ("II", False, [(image + date, None)], "2013:09:10 11:12:13"),
    "exif-in-subifd.tif": ("MM", False, [(image + [(0x014A, 13, ["->1"])], None),
                                         (image + [(0x8769, 4, ["->2"])], None), (date, None)],
                           "2012:11:12 13:14:15"),
    "ifd-loop.tif": ("II", False, [(image, 1), (image, 0)], "2011:01:01 00:00:00"),
    # Two dates: exiftool gives IFD0's precedence over the Exif directory's.
    "dates-in-ifd0-and-exif.tif": ("II", False, [(image + [(0x8769, 4, ["->1"])] + date, None),
                                                 ([(0x9003, 2, ["2009:08:07 06:05:04"])], None)],
                                   "2010:03:04 05:06:07"),
}
for name, (order, big, dirs, when) in layouts.items():
    open(name, "wb").write(tiff(order, big, dirs, when))
PY

rm plain.jpg plain.tif

# The list of photos: exiftool's reading of each, and the date a test expects,
# which is that reading where Python's datetime takes it as a day of the
# calendar and "-" (no date) otherwise.
for f in *; do
  value=$(exiftool -s3 -DateTimeOriginal "$f" 2>/dev/null || true)
  printf '%s\t%s\n' "$f" "${value:--}"
done | python3 -c '
import datetime, sys
for line in sys.stdin:
    name, value = line.rstrip("\n").split("\t")
    try:
        datetime.datetime.strptime(value, "%Y:%m:%d %H:%M:%S")
        expected = value
    except ValueError:
        expected = "-"
    print("%s\t%s\t%s" % (name, value, expected))
' >dates.txt
cd - >/dev/null
mv "$out.tmp" "$out"
: >"$out/made"
