"""Times whole batches of squares, one process each, and their peak memory.

Called by bench/batch with a work folder that holds pictures/ (the batch)
and huge/ (a 2^28-pixel PNG among small JPEGs). Every tool writes 420 x 420
JPEGs at quality 90 into a folder of its own. Peak memory is the largest
resident set of the process and of any child it waited for, as the kernel
reports it: for several processes side by side, that of the largest one.
CPU seconds (user and system, children included) are printed too: on a
machine shared with other work they vary less than the wall clock.
"""

import os
import subprocess
import sys
import time

WORK = sys.argv[1]
OURS = os.path.join(os.getcwd(), "build", "squarepic-cli")
PICTURES = os.path.join(WORK, "pictures")
FILES = sorted(os.path.join(PICTURES, name) for name in os.listdir(PICTURES))


def out(name):
    folder = os.path.join(WORK, "out", name)
    os.makedirs(folder, exist_ok=True)
    return folder


def commands():
    vips_pattern = os.path.join(out("vips"), "%s.jpg[Q=90]")
    two_vips = os.path.join(out("vips2"), "%s.jpg[Q=90]")
    return [
        ("squarepic-cli batch", [OURS, "batch", "420", out("ours"), PICTURES, "--format", "jpeg", "--quiet"]),
        ("squarepic-cli --jobs 1", [OURS, "batch", "420", out("ours1"), PICTURES, "--format", "jpeg", "--quiet",
                                    "--jobs", "1"]),
        ("vipsthumbnail", ["vipsthumbnail", "--size", "420x420!", "-o", vips_pattern] + FILES),
        ("vipsthumbnail x2 (xargs)", ["sh", "-c", 'printf "%s\\0" "$@" | xargs -0 -n 25 -P 2 vipsthumbnail '
                                      '--size 420x420! -o "$0"', two_vips] + FILES),
        ("mogrify", ["mogrify", "-path", out("mogrify"), "-format", "jpg", "-quality", "90", "-resize", "420x420!"]
         + FILES),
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


def main():
    print(f"{len(FILES)} pictures to 420 x 420 JPEG, one run each, {os.cpu_count()} hardware threads")
    print(f"  {'':26} {'seconds':>8} {'pictures/s':>11} {'CPU s':>7} {'peak MiB':>9}")
    for label, command in commands():
        timed = measure(command)
        if timed is None:
            print(f"  {label:26} failed")
            continue
        seconds, cpu, peak = timed
        print(f"  {label:26} {seconds:8.1f} {len(FILES) / seconds:11.1f} {cpu:7.1f} {peak:9.0f}")
    huge = os.path.join(WORK, "huge")
    timed = measure([OURS, "batch", "420", out("huge"), huge, "--quiet"])
    print(f"\nsquarepic-cli batch on a 16384 x 16384 PNG among {len(os.listdir(huge)) - 1} small JPEGs")
    if timed is None:
        print("  failed")
    else:
        print(f"  {timed[0]:.1f} s, peak {timed[2]:.0f} MiB")


main()
