"""Squares made by squarepic-cli, read back by independent readers: Pillow
for every type, and libwebp's webpinfo for WebP files where it is installed.

Run with a Python that has Pillow (Debian's python3-pil); exits 77, which
the test runner counts as skipped, when there is none.
"""

import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

try:
    from PIL import Image
except ImportError:
    print("Pillow is not installed for this Python: install python3-pil")
    sys.exit(77)

CLI = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(*arguments):
    return subprocess.run([CLI, *map(str, arguments)], capture_output=True, text=True)


def logo(path):
    """A 120 x 80 transparent logo: an opaque red disc, a half-clear ring."""
    picture = Image.new("RGBA", (120, 80), (0, 0, 0, 0))
    pixels = picture.load()
    for y in range(80):
        for x in range(120):
            distance = ((x - 60) ** 2 + (y - 40) ** 2) ** 0.5
            if distance < 25:
                pixels[x, y] = (200, 30, 60, 255)
            elif distance < 35:
                pixels[x, y] = (20, 130, 200, 128)
    picture.save(path)


def camera_exif():
    """A little-endian EXIF block: make, model, orientation 6, and a GPS
    directory with a latitude reference."""
    entries = [(0x010F, 2, b"Camera Co.\0"), (0x0110, 2, b"X1\0"), (0x0112, 3, 6), (0x8825, 4, None)]
    data_at = 8 + 2 + 12 * len(entries) + 4
    gps_at = data_at + 12
    block = bytearray(b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", len(entries)))
    data = bytearray()
    for tag, kind, value in entries:
        if kind == 2 and len(value) > 4:
            block += struct.pack("<HHII", tag, kind, len(value), data_at + len(data))
            data += value + b"\0" * (len(value) % 2)
        elif kind == 2:
            block += struct.pack("<HHI", tag, kind, len(value)) + value.ljust(4, b"\0")
        elif kind == 3:
            block += struct.pack("<HHIHH", tag, kind, 1, value, 0)
        else:
            block += struct.pack("<HHII", tag, kind, 1, gps_at)
    block += struct.pack("<I", 0) + data
    block = block.ljust(gps_at, b"\0")
    block += struct.pack("<H", 1) + struct.pack("<HHI", 1, 2, 2) + b"N\0\0\0" + struct.pack("<I", 0)
    return bytes(block)


def photo(path):
    picture = Image.new("RGB", (160, 120))
    pixels = picture.load()
    for y in range(120):
        for x in range(160):
            pixels[x, y] = ((x * 37 + y * 11) % 256, (x * y) % 256, (y * 5 + x) % 256)
    picture.save(path, quality=95, exif=b"Exif\0\0" + camera_exif())


def transparency(folder):
    source = folder / "logo.png"
    logo(source)
    for name, keeps in [("a.png", True), ("a.webp", True), ("a.jpg", False), ("a.bmp", False)]:
        out = folder / name
        check(run("square", source, 64, out).returncode == 0, f"square {name}")
        picture = Image.open(out).convert("RGBA")
        corner, middle = picture.getpixel((0, 0)), picture.getpixel((32, 32))
        check(corner[3] == (0 if keeps else 255), f"{name}: corner {corner}")
        check(keeps or corner[:3] == (255, 255, 255), f"{name}: on white, not {corner}")
        close = all(abs(a - b) <= 3 for a, b in zip(middle, (200, 30, 60, 255)))
        check(close, f"{name}: middle {middle}")
    check(Image.open(folder / "a.png").info.get("srgb") is not None, "the PNG is tagged sRGB")


def icons(folder):
    source = folder / "logo.png"
    logo(source)
    for edge, sizes in [(300, [16, 24, 32, 48, 64, 128, 256]), (40, [16, 24, 32]), (12, [12])]:
        out = folder / f"logo-{edge}.ico"
        check(run("square", source, edge, out).returncode == 0, f"icon of {edge}")
        icon = Image.open(out)
        check(sorted(icon.info["sizes"]) == [(s, s) for s in sizes], f"icon of {edge}: {icon.info['sizes']}")
        for size in sizes:
            icon = Image.open(out)
            icon.size = (size, size)
            picture = icon.convert("RGBA")
            check(picture.getpixel((0, 0))[3] == 0, f"icon of {edge}, {size}: a clear corner")
            check(picture.getpixel((size // 2, size // 2)) == (200, 30, 60, 255), f"icon of {edge}, {size}: red")
    batch = folder / "icons"
    check(run("batch", 64, batch, source, "--format", "ico", "--quiet").returncode == 0, "batch of icons")
    check(sorted(Image.open(batch / "logo.ico").info["sizes"])[-1] == (64, 64), "a batch's icon")


def sizes(folder):
    source = folder / "photo.jpg"
    photo(source)
    for name, limit in [("s.jpg", 6000), ("s.webp", 4000)]:
        out = folder / name
        check(run("square", source, 120, out, "--max-bytes", limit).returncode == 0, f"{name} under {limit}")
        check(out.stat().st_size <= limit, f"{name}: {out.stat().st_size} bytes")
        Image.open(out).load()
    refused = run("square", source, 120, folder / "t.jpg", "--max-bytes", 200)
    check(refused.returncode == 1 and "quality 1" in refused.stderr, f"too small a size: {refused.stderr}")
    check(run("square", source, 120, folder / "t.png", "--quality", 50).returncode == 2, "a PNG has no quality")
    lossy = folder / "q.webp"
    check(run("square", source, 120, lossy, "--quality", 40).returncode == 0, "a lossy WebP")
    check(Image.open(lossy).info.get("compression", "lossy") != "lossless", "a quality makes a WebP lossy")


def metadata(folder):
    source = folder / "photo.jpg"
    photo(source)
    check(Image.open(source).getexif().get(0x010F) == "Camera Co.", "the fixture has its EXIF")
    for name in ["m.jpg", "m.png", "m.webp"]:
        plain = folder / ("plain-" + name)
        check(run("square", source, 50, plain).returncode == 0, f"square {plain.name}")
        picture = Image.open(plain)
        check(len(picture.getexif()) == 0 and "exif" not in picture.info, f"{plain.name} carries no EXIF")
        check("xmp" not in picture.info and "XML:com.adobe.xmp" not in picture.info, f"{plain.name}: no XMP")
        kept = folder / name
        check(run("square", source, 50, kept, "--keep-metadata").returncode == 0, f"square {name}")
        exif = Image.open(kept).getexif()
        check(exif.get(0x010F) == "Camera Co." and exif.get(0x0110) == "X1", f"{name}: make and model")
        check(exif.get(0x0112) == 1, f"{name}: upright")
        check(0x8825 not in exif and not exif.get_ifd(0x8825), f"{name}: no GPS")
        if name.endswith(".webp") and shutil.which("webpinfo"):
            info = subprocess.run(["webpinfo", str(kept)], capture_output=True, text=True).stdout
            check("No error detected" in info and "EXIF: 1" in info, f"webpinfo: {info}")


def main():
    with tempfile.TemporaryDirectory() as name:
        folder = Path(name)
        for part in (transparency, icons, sizes, metadata):
            part(folder)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
