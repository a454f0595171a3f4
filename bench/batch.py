"""Times whole batches of squares, one process each, and their peak memory.

Called by bench/batch with a work folder that holds jpegs/ (60 JPEGs of 12
megapixels), pictures/ (the batch) and huge/ (a 2^28-pixel PNG among small
JPEGs); a folder that is missing is left out. Every tool writes 420 x 420
JPEGs at quality 90 into a folder of its own. Peak memory is the largest
resident set of the process and of any child it waited for, as the kernel
reports it: for several processes side by side, that of the largest one.
CPU seconds (user and system, children included) are printed too: on a
machine shared with other work they vary less than the wall clock.

On the 12-megapixel JPEGs the batch's default (a reduced decode) is timed
beside --exact, one vipsthumbnail and two side by side, with the likeness
of the default's squares to the exact ones (PSNR, from bitmap squares made
untimed), and the CPU time a picture against a bare djpeg of the same
files at 1/8 and 1/2 of their size: the entropy decoding that no reduced
decode avoids.
"""

import math
import os
import subprocess
import sys
import time

WORK = sys.argv[1]
OURS = os.path.join(os.getcwd(), "build", "squarepic-cli")
PICTURES = os.path.join(WORK, "pictures")
JPEGS = os.path.join(WORK, "jpegs")
HUGE = os.path.join(WORK, "huge")


def files_in(folder):
    return sorted(os.path.join(folder, name) for name in os.listdir(folder))


def out(name):
    folder = os.path.join(WORK, "out", name)
    os.makedirs(folder, exist_ok=True)
    return folder


def commands(files):
    vips_pattern = os.path.join(out("vips"), "%s.jpg[Q=90]")
    two_vips = os.path.join(out("vips2"), "%s.jpg[Q=90]")
    return [
        ("squarepic-cli batch", [OURS, "batch", "420", out("ours"), PICTURES, "--format", "jpeg", "--quiet"]),
        ("squarepic-cli --jobs 1", [OURS, "batch", "420", out("ours1"), PICTURES, "--format", "jpeg", "--quiet",
                                    "--jobs", "1"]),
        ("vipsthumbnail", ["vipsthumbnail", "--size", "420x420!", "-o", vips_pattern] + files),
        ("vipsthumbnail x2 (xargs)", ["sh", "-c", 'printf "%s\\0" "$@" | xargs -0 -n 25 -P 2 vipsthumbnail '
                                      '--size 420x420! -o "$0"', two_vips] + files),
        ("mogrify", ["mogrify", "-path", out("mogrify"), "-format", "jpg", "-quality", "90", "-resize", "420x420!"]
         + files),
    ]


def measure(command):
    """Wall seconds, CPU seconds and peak memory (MiB), or None when the command fails."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        return None
    return seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def jpeg_commands(files):
    vips = os.path.join(out("j-vips"), "%s.jpg[Q=90]")
    two_vips = os.path.join(out("j-vips2"), "%s.jpg[Q=90]")
    options = ["--format", "jpeg", "--quiet"]
    return [
        ("squarepic-cli batch", [OURS, "batch", "420", out("j-ours"), JPEGS] + options),
        ("squarepic-cli --exact", [OURS, "batch", "420", out("j-exact"), JPEGS, "--exact"] + options),
        ("vipsthumbnail", ["vipsthumbnail", "--size", "420x420!", "-o", vips] + files),
        ("vipsthumbnail x2 (xargs)", ["sh", "-c", 'printf "%s\\0" "$@" | xargs -0 -n 30 -P 2 vipsthumbnail '
                                      '--size 420x420! -o "$0"', two_vips] + files),
    ]


def bitmap_samples(path):
    """The pixel bytes of a 24-bit bitmap file whose rows need no padding."""
    with open(path, "rb") as file:
        data = file.read()
    return data[int.from_bytes(data[10:14], "little"):]


def psnr(a, b):
    squared = sum((x - y) * (x - y) for x, y in zip(a, b))
    return 99.0 if squared == 0 else 10 * math.log10(255 * 255 * len(a) / squared)


def likeness(names):
    """Mean and worst PSNR of the default's bitmap squares against --exact's."""
    default, exact = out("j-psnr-default"), out("j-psnr-exact")
    for folder, extra in ((default, []), (exact, ["--exact"])):
        subprocess.run([OURS, "batch", "420", folder, JPEGS, "--quiet", "--overwrite"] + extra, check=True)
    values = []
    for name in names:
        stem = os.path.splitext(name)[0] + ".bmp"
        values.append(psnr(bitmap_samples(os.path.join(default, stem)), bitmap_samples(os.path.join(exact, stem))))
    return sum(values) / len(values), min(values)


def cpu_of_each(command, files):
    """CPU seconds of the command run once a file, one after the other."""
    total = 0.0
    for path in files:
        child = subprocess.Popen(command + [path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, _, usage = os.wait4(child.pid, 0)
        total += usage.ru_utime + usage.ru_stime
    return total


def jpeg_section():
    files = files_in(JPEGS)
    count = len(files)
    print(f"{count} JPEGs of 12 megapixels to 420 x 420 JPEG, {os.cpu_count()} hardware threads, "
          f"load average {os.getloadavg()[0]:.1f} before")
    print(f"  {'':26} {'seconds':>8} {'pictures/s':>11} {'CPU s':>7} {'CPU s/pic':>10} {'peak MiB':>9}")
    rates = {}
    cpu_per_picture = {}
    for label, command in jpeg_commands(files):
        timed = measure(command)
        if timed is None:
            print(f"  {label:26} failed")
            continue
        seconds, cpu, peak = timed
        rates[label] = count / seconds
        cpu_per_picture[label] = cpu / count
        print(f"  {label:26} {seconds:8.1f} {count / seconds:11.2f} {cpu:7.1f} {cpu / count:10.3f} {peak:9.0f}")
    ours = rates.get("squarepic-cli batch")
    for peer in ("vipsthumbnail", "vipsthumbnail x2 (xargs)"):
        if ours and peer in rates:
            print(f"  default / {peer}: {ours / rates[peer]:.2f}x the pictures/s")
    mean, worst = likeness([os.path.basename(path) for path in files])
    print(f"  default against --exact: PSNR mean {mean:.1f} dB, worst {worst:.1f} dB")
    if "squarepic-cli batch" in cpu_per_picture:
        ours_cpu = cpu_per_picture["squarepic-cli batch"]
        for scale in ("1/8", "1/2"):
            floor = cpu_of_each(["djpeg", "-scale", scale, "-outfile", os.devnull], files) / count
            print(f"  bare djpeg -scale {scale}: {floor:.3f} CPU s a picture; "
                  f"the default takes {ours_cpu / floor:.2f}x that")
    print(f"  load average {os.getloadavg()[0]:.1f} after\n")


def pictures_section():
    files = files_in(PICTURES)
    print(f"{len(files)} pictures to 420 x 420 JPEG, one run each, {os.cpu_count()} hardware threads")
    print(f"  {'':26} {'seconds':>8} {'pictures/s':>11} {'CPU s':>7} {'peak MiB':>9}")
    for label, command in commands(files):
        timed = measure(command)
        if timed is None:
            print(f"  {label:26} failed")
            continue
        seconds, cpu, peak = timed
        print(f"  {label:26} {seconds:8.1f} {len(files) / seconds:11.1f} {cpu:7.1f} {peak:9.0f}")


def huge_section():
    timed = measure([OURS, "batch", "420", out("huge"), HUGE, "--quiet"])
    print(f"\nsquarepic-cli batch on a 16384 x 16384 PNG among {len(os.listdir(HUGE)) - 1} small JPEGs")
    if timed is None:
        print("  failed")
    else:
        print(f"  {timed[0]:.1f} s, peak {timed[2]:.0f} MiB")


def main():
    for folder, section in ((JPEGS, jpeg_section), (PICTURES, pictures_section), (HUGE, huge_section)):
        if os.path.isdir(folder):
            section()


main()
