#!/usr/bin/env python3
"""The picture gallery: one PNG per example that draws (and the demo), and its page.

    python3 tools/gallery.py capture BUILD     run every example from the build tree's engine
                                               and write docs/gallery/ and docs/gallery.md
    python3 tools/gallery.py check CAPTURES    compare an examples run's captures (CAPTURES/NAME.png)
                                               with docs/gallery/; exit 1 when anything is stale

The software device draws the same pixels on every run, so each picture is also a test: the
examples test captures every example's last frame and checks it against the committed picture.
`capture` runs each example three times, twice on the device's fast paths and once with the
general span loops forced (the zarvo-general-path library preloaded), and refuses to write a
picture unless all three agree. Pictures are compared by their pixels, not their file bytes, so
another PNG encoder does not count as a change.
"""

import argparse
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
EXAMPLES = ROOT / "examples"
PICTURES = ROOT / "docs" / "gallery"
PAGE = ROOT / "docs" / "gallery.md"
REFRESH = "./build.sh gallery"
DEMO = "demo"
DEMO_SOURCE = "app/demo.cpp"
DEMO_SENTENCE = "A robot of coloured dots, lines and circles greets the user, and a key ends the program."
DEMO_INPUT = "1000:key=space"
RUN_SECONDS = 120

# Examples whose last frame is not the same from run to run, and why. They get no picture.
NO_PICTURE = {
    "basic3d-shapes": "its cube turns a step per frame while the input script holds the arrow keys for "
                      "real time, so its last frame depends on how many frames the machine drew",
    "camera-views": "its cameras move by the clock for eight seconds, so its last frame depends on the "
                    "moment it ends",
    "sprite-sprites": "its balls move a step per frame while the input script holds the arrow keys for "
                      "real time, so its last frame depends on the machine's frame rate",
    "sprite-sprite_bench": "it measures the machine's speed, and its last frame is wherever the measuring "
                           "stopped",
    "animation-video_sprite": "its clip plays and its sprite turns by the clock, so its last frame depends "
                              "on the moment it ends",
    "matrix-snow_walk": "its walk and its snow run by the clock, so its last frame depends on the moment "
                        "it ends",
    "net-chat": "its lines come from a timed script and travel between two programs, so what its last "
                "frame shows depends on the machine's timing",
}
# Examples that show no frame, or only an empty one, print their results instead.
PRINTS = "it prints its results (its window, if it opens one, stays empty)"


# ---- Examples -----------------------------------------------------------------------------------
def example_names():
    """Every example by its program name (<module>-<topic>), with its source path."""
    names = {f"{p.parent.name}-{p.stem}": p.relative_to(ROOT).as_posix() for p in EXAMPLES.glob("*/*.cpp")}
    return dict(sorted(names.items()))


def first_sentence(source):
    """The first sentence of the source file's opening comment."""
    words = []
    for line in (ROOT / source).read_text().splitlines():
        if not line.startswith("//"):
            break
        words.append(line[2:].strip())
    text = " ".join(words)
    end = text.find(". ")
    return text if end < 0 else text[:end + 1]


# ---- PNG pixels ---------------------------------------------------------------------------------
def png_pixels(path):
    """(width, height, RGBA bytes) of an 8-bit, non-interlaced grey, RGB or RGBA PNG file."""
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    at, idat, header = 8, b"", None
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: only 8-bit grey, RGB and RGBA pictures without interlacing are read")
    rows = unfilter(zlib.decompress(idat), width * channels, height, channels)
    return width, height, to_rgba(rows, channels)


def unfilter(raw, stride, height, bpp):
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                row[i] = (row[i] + paeth(left, up, corner)) & 255
        out += row
        previous = row
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def to_rgba(pixels, channels):
    if channels == 4:
        return pixels
    out = bytearray()
    for i in range(0, len(pixels), channels):
        px = pixels[i:i + channels]
        out += (px * 3 if channels == 1 else px) + b"\xff"
    return bytes(out)


def empty_picture(path):
    """True when every pixel of the PNG file has the same colour."""
    _, _, pixels = png_pixels(path)
    return pixels == pixels[:4] * (len(pixels) // 4)


def same_picture(a, b):
    """True when two PNG files hold the same pixels (the same bytes need no decoding)."""
    return Path(a).read_bytes() == Path(b).read_bytes() or png_pixels(a) == png_pixels(b)


# ---- The page -----------------------------------------------------------------------------------
def render_page(pictured):
    """docs/gallery.md for the pictured names (the demo included)."""
    names = example_names()
    out = [
        "# Gallery",
        "",
        "What each example draws: the last frame it shows when it runs headless with its own input",
        "script, captured through `ZARVO_CAPTURE`. The software device draws the same pixels on",
        "every run, on its fast paths and its general ones alike, so these pictures are tests too:",
        "the examples test compares every fresh capture with the picture here, pixel for pixel.",
        f"After a change that alters a picture, run `{REFRESH}` and look at what changed.",
        "",
    ]
    entries = [(DEMO, DEMO_SOURCE)] + list(names.items())
    for name, source in entries:
        if name not in pictured:
            continue
        title, sentence = ("The demo", DEMO_SENTENCE) if name == DEMO else (source, first_sentence(source))
        out += [f"## {title}", "", f"![{name}](gallery/{name}.png)", "",
                f"{sentence} Source: [{source}](../{source}).", ""]
    missing = [(n, s) for n, s in names.items() if n not in pictured]
    if missing:
        out += ["## Examples without a picture", ""]
        for name, source in missing:
            reason = NO_PICTURE.get(name, PRINTS)
            out.append(f"- [{source}](../{source}): {reason}.")
        out.append("")
    return "\n".join(out)


# ---- capture ------------------------------------------------------------------------------------
def build_examples(build):
    """Installs the engine from the build tree and builds the examples against it; the programs."""
    stage, out = build / "stage", build / "examples-build"
    subprocess.run(["cmake", "--install", build, "--prefix", stage], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "-S", EXAMPLES, "-B", out, "-G", "Ninja", f"-DCMAKE_PREFIX_PATH={stage}"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", out], check=True, stdout=subprocess.DEVNULL)
    programs = {name: out / "bin" / name for name in example_names()}
    programs[DEMO] = stage / "bin" / "zarvo-demo"
    return programs


def run_captured(program, capture, preload=None, input_script=None):
    """Runs the program headless; whether it left a capture, or None when it did not end in time."""
    env = dict(os.environ, ZARVO_VIDEO="headless", ZARVO_AUDIO="headless", ZARVO_CAPTURE=str(capture))
    env.pop("ZARVO_INPUT", None)  # each example's own script
    if input_script:
        env["ZARVO_INPUT"] = input_script
    if preload:
        env["LD_PRELOAD"] = str(preload)
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:  # sessions on a loopback port of our own
        probe.bind(("127.0.0.1", 0))
        env["ZARVO_NET_DISCOVERY"] = f"127.0.0.1:{probe.getsockname()[1]}"
    with tempfile.TemporaryDirectory() as folder:  # examples that write files or settings write them there
        env["XDG_CONFIG_HOME"] = folder
        try:
            subprocess.run([program], env=env, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=RUN_SECONDS, check=False)
        except subprocess.TimeoutExpired:
            return None
    return capture.exists()


def capture(build):
    build = build.resolve()
    preload = build / "tests" / "libzarvo-general-path.so"
    if not preload.exists():
        sys.exit(f"{preload} is missing: build the zarvo-general-path target first")
    programs = build_examples(build)
    pictured, failures = set(), {}
    with tempfile.TemporaryDirectory() as scratch:
        scratch = Path(scratch)
        for name, program in programs.items():
            if name in NO_PICTURE:
                continue
            script = DEMO_INPUT if name == DEMO else None
            runs = [scratch / f"{name}.{kind}.png" for kind in ("fast", "again", "general")]
            drew = [run_captured(program, runs[0], input_script=script),
                    run_captured(program, runs[1], input_script=script),
                    run_captured(program, runs[2], preload, script)]
            if None in drew:
                failures[name] = f"did not end within {RUN_SECONDS} s; run `{REFRESH}` again"
            elif not any(drew) or (all(drew) and empty_picture(runs[0])):
                print(f"{name}: shows no frame or an empty one")
            elif not all(drew) or not same_picture(runs[0], runs[1]):
                failures[name] = ("its last frame differs from run to run; make it deterministic "
                                  "or give the reason in NO_PICTURE in tools/gallery.py")
            elif not same_picture(runs[0], runs[2]):
                failures[name] = "the general span loops draw a different picture from the fast paths"
            else:
                PICTURES.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(runs[0], PICTURES / f"{name}.png")
                pictured.add(name)
                print(f"{name}: captured")
    # A failed example keeps the picture it had, so a slow run loses nothing.
    pictured |= {name for name in failures if (PICTURES / f"{name}.png").exists()}
    for old in PICTURES.glob("*.png"):
        if old.name.endswith(".new.png") or old.stem not in pictured:
            old.unlink()
    PAGE.write_text(render_page(pictured))
    print(f"wrote {len(pictured)} pictures to {PICTURES.relative_to(ROOT)} and {PAGE.relative_to(ROOT)}")
    for name, failure in failures.items():
        print(f"{name}: {failure}", file=sys.stderr)
    return 1 if failures else 0


# ---- check --------------------------------------------------------------------------------------
def check(captures):
    problems = []
    committed = {p.stem for p in PICTURES.glob("*.png") if not p.name.endswith(".new.png")}
    fresh = {p.stem for p in captures.glob("*.png")} - set(NO_PICTURE)
    fresh -= {name for name in fresh - committed if empty_picture(captures / f"{name}.png")}
    for name in sorted(fresh | committed):
        old, new = PICTURES / f"{name}.png", captures / f"{name}.png"
        beside = PICTURES / f"{name}.new.png"
        if name not in fresh:
            problems.append(f"{old.relative_to(ROOT)}: the example no longer shows a frame")
        elif name not in committed:
            shutil.copyfile(new, beside)
            problems.append(f"{beside.relative_to(ROOT)}: a new picture, not in the gallery yet")
        elif not same_picture(old, new):
            shutil.copyfile(new, beside)
            problems.append(f"{old.relative_to(ROOT)} differs from what the example draws now "
                            f"(the new picture is {beside.relative_to(ROOT)})")
        else:
            beside.unlink(missing_ok=True)
    if not PAGE.exists() or PAGE.read_text() != render_page(committed):
        problems.append(f"{PAGE.relative_to(ROOT)} does not match the examples and pictures")
    for problem in problems:
        print(problem)
    if problems:
        print(f"The gallery is stale: run `{REFRESH}`, look at the pictures and commit them.")
        return 1
    print(f"gallery: {len(committed)} pictures match")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("capture").add_argument("build", type=Path, help="the release build tree")
    sub.add_parser("check").add_argument("captures", type=Path, help="the folder of fresh captures")
    args = parser.parse_args()
    return capture(args.build) if args.command == "capture" else check(args.captures)


if __name__ == "__main__":
    sys.exit(main())
