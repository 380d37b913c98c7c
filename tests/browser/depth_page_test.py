#!/usr/bin/env python3
"""The depth panel of gxhost serve in a headless browser: views from one picture and its map.

Usage: depth_page_test.py GXHOST [SCREENSHOT_FOLDER]

Uploads a picture, a grey map with a near square and a colour picture; picks the picture and the
map, watches the wiggle (its outermost views differ), sees the reason for a colour map and for
a depth no view can place, makes the package, and checks that its views equal those of
`gxhost depth-views` with the same settings; the module's tool's dialog drawn as its template
places it. Exits 77 (skipped) without chromium.
"""
import os
import struct
import subprocess
import sys
import zlib

sys.dont_write_bytecode = True  # the source tree stays as checked out
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_page_test import pick_only, run_in_scratch, served  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402

# The red channel of a view the page fetched, as a list.
VIEW = """const [query, done] = [arguments[0], arguments[arguments.length - 1]];
fetch('/api/depth-view?' + query).then(async (r) => {
  const bitmap = await createImageBitmap(await r.blob());
  const canvas = document.createElement('canvas');
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  canvas.getContext('2d').drawImage(bitmap, 0, 0);
  done(Array.from(canvas.getContext('2d').getImageData(0, 0, bitmap.width, bitmap.height).data).filter((_, i) => i % 4 == 0));
});"""


def write_grey_png(path, width, height, level):
    rows = b"".join(b"\0" + bytes(level(x, y) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def pixels(path):
    """A picture's pixels as vips reads them (a view's TIFF or any picture), as bytes."""
    ppm = path + ".ppm"
    subprocess.run(["vips", "copy", path, ppm], check=True)
    with open(ppm, "rb") as f:
        # Without the comment vips writes, which names the moment it wrote.
        return b"".join(line for line in f if not line.startswith(b"#"))


def choose(page, picture, depth_map):
    page.driver.execute_script("return listDepthFiles()")
    for element_id, name in (("depth-picture", picture), ("depth-map", depth_map)):
        page.wait(lambda: page.find('#%s option[value="%s"]' % (element_id, name)), "the file " + name)
        page.wait(lambda: Select(page.find("#" + element_id)[0]).select_by_value(name) or True,
                  "choosing " + name)


def run(gxhost, folder, root):
    folder = folder or os.path.join(root, "screenshots")
    os.makedirs(folder, exist_ok=True)
    with served(gxhost, root) as (workspace, _, pictures, page):
        depth_map = os.path.join(root, "map.png")
        write_grey_png(depth_map, 120, 90, lambda x, y: 255 if 40 <= x < 80 and 25 <= y < 65 else 40)
        page.find("#upload-input")[0].send_keys("\n".join([pictures[0], pictures[1], depth_map]))
        page.click("#upload")
        page.wait(lambda: "Uploaded" in page.text("message"), "the upload")
        choose(page, "view1.png", "map.png")
        page.wait(lambda: page.find("#depth-wiggle")[0].is_displayed()
                  and page.find("#depth-wiggle")[0].get_attribute("data-view"), "the wiggle")
        query = page.find("#depth-wiggle")[0].get_attribute("data-key") + "&size=320&view="
        outermost = [page.driver.execute_async_script(VIEW, query + view) for view in ("0", "11")]
        assert outermost[0] != outermost[1], "the outermost views do not differ"
        page.driver.execute_script("document.getElementById('depth-panel').scrollIntoView()")
        page.driver.save_screenshot(os.path.join(folder, "depth_wiggle.png"))
        # Bad input shows its reason in the panel; mended, the wiggle comes back.
        for field, value, mended, reason in (("depth-map", "view2.png", "map.png", "not grey"),
                                             ("depth-near", "90", "0.5", "beyond the picture's width")):
            if field == "depth-map":
                Select(page.find("#depth-map")[0]).select_by_value(value)
            else:
                page.set_field(field, value)
            page.wait(lambda: reason in page.text("depth-reason"), "the reason " + reason)
            assert not page.find("#depth-wiggle")[0].is_displayed()
            page.driver.save_screenshot(os.path.join(folder, "depth_reason_%s.png" % field))
            if field == "depth-map":
                Select(page.find("#depth-map")[0]).select_by_value(mended)
            else:
                page.set_field(field, mended)
            page.wait(lambda: page.text("depth-reason") == "" and page.find("#depth-wiggle")[0].is_displayed(),
                      "the wiggle again")
        page.act("#depth-make", "depth-views")
        made = os.path.join(workspace, "packages", "Depth1")
        subprocess.run([gxhost, "depth-views", pictures[0], depth_map, "-o", root, "--name", "Depth1",
                        "--views", "12", "--near", "0.5", "--far", "-0.5"], check=True, capture_output=True)
        views = sorted(name for name in os.listdir(made) if name.endswith((".tif", ".tiff")))
        assert len(views) == 12, views
        for view in views:
            assert pixels(os.path.join(made, view)) == pixels(os.path.join(root, "Depth1", view)), view
        page.wait(lambda: any("Depth1" in row.text for row in page.find("#objects tr")), "the 3D image placed")

        # The module's own tool on the picture and the map placed: its dialog drawn as its
        # template places it, then cancelled.
        page.shots = folder
        pick_only(page, [], "view1.png")
        page.click('#files li[data-name="map.png"] input')
        page.act("#place", "place")
        page.click('[data-tool="depth-views"]')
        page.fill(10541, {}, button=2, beside=[
            ("View name:", 1002), ("Number of Views:", 1071), ("Near depth (inches):", 1072),
            ("Far depth (inches):", 1073), ("Smooth edges (pixels):", 1075)])
        page.ready()
        assert page.text("message") == "tool: cancelled", page.text("message")
        print("depth page test passed")


if __name__ == "__main__":
    sys.exit(run_in_scratch(run, "gxhost_depth_"))
