#!/usr/bin/env python3
"""The studio of gxhost serve in a real headless browser: the document as a page.

Usage: studio_page_test.py GXHOST [SCREENSHOT_FOLDER]

Drops four pictures on the page (placed where they fell, one undo step), makes a motion view
through its dialog (Esc cancels it and the page says so; Enter confirms), drags the 3D image to
another place (its stored place and the page picture's pixels follow; one Undo puts it back),
nudges it with an arrow key, picks with a click and adds with a shift-click, zooms with
Ctrl+wheel about the pointer, draws a HiDPI screen's picture at its pixels, locks and hides the
card from the list of objects, and checks what the page shows: nothing marked hidden, no progress while the module waits on a dialog, no files left
ticked, no float noise in print settings, a question before an upload replaces a file. Then
the lens preview against the print file (band averages, and the loupe pixel for pixel, at an
edge too), the package downloaded as a job file that `gxhost info` reopens, a second 3D image
through Create Motion View's dialog, a composite of both whose depth changes the wiggle, its
anaglyph, and undo and redo over the depth and the composite.
Screenshots of the steps land in SCREENSHOT_FOLDER. Exits 77 (skipped) without chromium.
"""
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # the source tree stays as checked out
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_page_test import ActionChains, By, Page, run_in_scratch, served  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402

STATE = """const done = arguments[arguments.length - 1];
fetch('/api/state').then((r) => r.json()).then((s) => done(s.document));"""

# Turns a fetched picture into its pixels (RGBA), in the page.
DECODE = """async function decoded(response) {
  const bitmap = await createImageBitmap(await response.blob());
  const canvas = document.createElement('canvas');
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  const context = canvas.getContext('2d');
  context.drawImage(bitmap, 0, 0);
  return context.getImageData(0, 0, bitmap.width, bitmap.height);
}
"""

# The colour the server's page picture shows at a document point (inches).
PIXEL = DECODE + """const [x, y, done] = arguments;
fetch('/api/page?zoom=40').then(async (r) => {
  const drawn = JSON.parse(r.headers.get('X-Page-Drawn'));
  const image = await decoded(r);
  const at = (Math.floor((y - drawn.area[1]) * drawn.zoom) * image.width
              + Math.floor((x - drawn.area[0]) * drawn.zoom)) * 4;
  done([image.data[at], image.data[at + 1], image.data[at + 2]]);
});"""

# Files chosen in the upload field, dropped on the page at a point of the page picture (pixels).
DROP = """const [x, y] = arguments;
const files = new DataTransfer();
for (const file of document.getElementById('upload-input').files) files.items.add(file);
const sheet = document.getElementById('page-sheet').getBoundingClientRect();
document.getElementById('document-view').dispatchEvent(new DragEvent('drop', {
  dataTransfer: files, bubbles: true, cancelable: true, clientX: sheet.left + x, clientY: sheet.top + y }));"""

WHITE = [255, 255, 255]


# What the page was doing when a wait ran out: its picture, its state and its requests.
DIAGNOSIS = """const p = document.getElementById('page-picture');
return JSON.stringify({asked: studio.asked, generation: state.generation, version: state.version,
  picture: [p.dataset.generation, p.complete, p.naturalWidth], status: document.getElementById('status').textContent,
  requests: performance.getEntriesByType('resource').slice(-12).map((r) => [r.name.replace(location.origin, ''),
    Math.round(r.startTime), Math.round(r.duration), r.responseStatus])});"""


class Studio(Page):
    def wait(self, condition, what, timeout=240):
        try:
            return super().wait(condition, what, timeout)
        except AssertionError as e:
            raise AssertionError("%s\n%s" % (e, self.driver.execute_script(DIAGNOSIS))) from None

    def document(self):
        return self.driver.execute_async_script(STATE)

    def objects(self):
        return self.document()["objects"]

    def pixel(self, x, y):
        return self.driver.execute_async_script(PIXEL, x, y)

    def drawn(self):
        return self.driver.execute_script("return studio.drawn")

    def picture_current(self):
        """The page picture shown is the one of the document as it is now, and no other is on
        its way (a refit to the page's new size would move every point under a click)."""
        return self.driver.execute_script(
            "const p = document.getElementById('page-picture');"
            "return p.complete && p.naturalWidth > 0 && p.dataset.generation == String(state.generation)"
            " && p.dataset.key === studio.asked;")

    def to_screen(self, x, y):
        """Offset from the page sheet's top-left corner (CSS pixels) of a document point."""
        drawn = self.drawn()
        return (x - drawn["area"][0]) * drawn["zoom"], (y - drawn["area"][1]) * drawn["zoom"]

    def viewport_point(self, x, y):
        """Where a document point is in the browser's viewport, scrolled into sight first."""
        sx, sy = self.to_screen(x, y)
        return self.driver.execute_script(
            "const [x, y] = arguments, view = document.getElementById('document-view');"
            "window.scrollTo(0, 0);"
            "view.scrollTop = Math.max(0, y - view.clientHeight / 2);"
            "const r = document.getElementById('page-sheet').getBoundingClientRect();"
            "return [Math.round(r.left + x), Math.round(r.top + y)];", sx, sy)

    def press_at(self, x, y, shift=False, then=None):
        """A click at a document point (with Shift held), or a press there and moves by then."""
        px, py = self.viewport_point(x, y)
        chain = ActionChains(self.driver)
        if shift:
            chain.key_down(Keys.SHIFT)
        pointer, keys = chain.w3c_actions.pointer_action, chain.w3c_actions.key_action
        steps = [lambda x=px, y=py: pointer.move_to_location(x, y), pointer.pointer_down]
        for dx, dy in then or []:
            px, py = px + dx, py + dy
            steps.append(lambda x=px, y=py: pointer.move_to_location(x, y))
        steps.append(pointer.pointer_up)
        for step in steps:
            # Each pointer step is a tick of its own, the keys held through it.
            step()
            keys.pause()
        if shift:
            chain.key_up(Keys.SHIFT)
        chain.perform()

    def click_at(self, x, y, shift=False):
        self.press_at(x, y, shift)

    def shot(self, folder, name):
        self.wait(self.picture_current, "the page picture of " + name)
        self.driver.save_screenshot(os.path.join(folder, "studio_%s.png" % name))

    def ensure_nothing_hidden_shows(self):
        for element in self.driver.find_elements(By.CSS_SELECTOR, "[hidden]"):
            assert not element.is_displayed(), "shown though hidden: #" + element.get_attribute("id")
        broken = self.driver.execute_script(
            "return [...document.images].filter((i) => i.offsetParent && i.complete && i.getAttribute('src')"
            " && i.naturalWidth === 0).map((i) => i.id || i.alt)")
        assert not broken, "broken pictures shown: %s" % broken


def close(a, b, tolerance=1e-6):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def drop_and_place(page, pictures, folder):
    """Four pictures dropped on the page land at the drop point, one after another, and come
    back out with one Undo (Ctrl+Z) and in with one Redo (Ctrl+Shift+Z)."""
    page.wait(page.picture_current, "the empty page")
    page.ensure_nothing_hidden_shows()
    page.find("#upload-input")[0].send_keys("\n".join(pictures))
    drawn = page.drawn()
    page.driver.execute_script(DROP, 2 * drawn["zoom"], 3 * drawn["zoom"])
    page.wait(lambda: len(page.objects()) == 4, "the dropped pictures")
    page.ready()
    drop_x, drop_y = drawn["area"][0] + 2, drawn["area"][1] + 3
    boxes = [o["box"] for o in page.objects()]
    # A mouse event's point is in whole screen pixels.
    assert close(boxes[0][:2], [drop_x, drop_y], 1 / drawn["zoom"]), boxes[0]
    assert close(boxes[1][:2], [boxes[0][0] + 0.25, boxes[0][1] + 0.25]), boxes[1]
    assert not page.find("#files li input:checked"), "files stay ticked after they were used"
    page.shot(folder, "dropped")

    body = page.find("body")[0]
    page.driver.execute_script("document.activeElement.blur()")
    ActionChains(page.driver).key_down(Keys.CONTROL).send_keys("z").key_up(Keys.CONTROL).perform()
    page.wait(lambda: not page.objects(), "one Undo to take all four out")
    page.wait(lambda: page.find("#redo")[0].is_enabled(), "the page to offer Redo")
    ActionChains(page.driver).key_down(Keys.CONTROL).key_down(Keys.SHIFT).send_keys("z") \
        .key_up(Keys.SHIFT).key_up(Keys.CONTROL).perform()
    page.wait(lambda: len(page.objects()) == 4, "one Redo to bring all four back")
    page.ready()
    assert body.is_displayed()

    # The same name again: the page asks first, and Esc keeps the file that is there.
    page.find("#upload-input")[0].send_keys(pictures[0])
    page.click("#upload")
    page.wait(lambda: page.find("#confirm")[0].is_displayed(), "the question before replacing")
    assert "view1.png" in page.text("confirm-text"), page.text("confirm-text")
    ActionChains(page.driver).send_keys(Keys.ESCAPE).perform()
    page.wait(lambda: "nothing was replaced" in page.text("message"), "the upload cancelled")


def motion_view(page, folder):
    """Esc on the dialog cancels the tool, and the page says cancelled; Enter confirms it."""
    page.act("#select-all", "select")
    page.click('[data-tool="motion-view"]')
    page.dialog(10511)
    ActionChains(page.driver).send_keys(Keys.ESCAPE).perform()
    page.ready()
    assert page.text("message") == "tool: cancelled", page.text("message")

    page.act("#select-all", "select")
    page.click('[data-tool="motion-view"]')
    page.fill(10511, {1002: "Card", 1003: "40.2", 1004: "600", 1159: "3"}, button=None)
    assert not page.find("#progress")[0].is_displayed(), "progress shown while the dialog waits"
    assert not page.text("status").startswith("Working"), "status while the dialog waits: " + page.text("status")
    page.ensure_nothing_hidden_shows()
    page.find('#question .box [data-id="1159"]')[0].send_keys(Keys.ENTER)
    page.finished("tool")
    page.wait(lambda: any(o["name"] == "Card" for o in page.objects()), "the 3D image")
    row = [r.text for r in page.find("#objects tr") if "Card" in r.text][0]
    assert "40.2 lpi" in row and "40.20" not in row, row
    # The print's width follows the document's unit, to a thousandth.
    for unit, width in (("pt", "216 pt"), ("mm", "76.2 mm"), ("in", "3 in")):
        Select(page.find("#unit")[0]).select_by_visible_text(unit)
        page.wait(lambda: any(width + " at 600 dpi" in r.text for r in page.find("#objects tr")),
                  "the print's width in " + unit)
    page.shot(folder, "motion_view")


def labels_beside_fields(page, folder):
    """Interlace Settings drawn as its template places it: each label on its field's row, left of
    it, and each unit right of it. Esc cancels, and the page says so."""
    page.act('[data-tool="edit-3d"]', "tool")
    page.click('#tool-page button[data-id="12486"]')
    page.dialog(10515)
    assert page.text("status") == "Waiting for your answer: page", page.text("status")
    page.beside(10515, [("Output Width:", 1159), (1159, "inches"), ("Output Height:", 1160),
                        (1160, ("inches", 1)), ("Printer Resolution:", 1080)])
    page.driver.save_screenshot(os.path.join(folder, "studio_interlace_settings.png"))
    ActionChains(page.driver).send_keys(Keys.ESCAPE).perform()
    page.ready()
    assert page.text("message") == "page: cancelled", page.text("message")


def drag_nudge_and_pick(page, folder):
    """The 3D image dragged on the page: its place in the document and in the page picture move,
    and one Undo puts it back; an arrow key nudges it by a point."""
    card = [o for o in page.objects() if o["name"] == "Card"][0]
    left, top, right, bottom = card["box"]
    middle = ((left + right) / 2, (top + bottom) / 2)
    page.act("#select-all", "select")
    page.click_at(*middle)
    page.wait(lambda: [o["number"] for o in page.objects() if o["selected"]] == [card["number"]], "the pick")
    page.ready()
    page.wait(page.picture_current, "the page picture")
    zoom = page.drawn()["zoom"]
    page.press_at(*middle, then=[(20, 10), (40, 30)])
    dx, dy = 60 / zoom, 40 / zoom
    moved = [left + dx, top + dy, right + dx, bottom + dy]
    page.wait(lambda: close(page.objects()[card["number"] - 1]["box"], moved, 0.05), "the drag to land")
    page.ready()
    page.shot(folder, "dragged")
    box = page.objects()[card["number"] - 1]["box"]
    assert page.pixel(box[0] + 0.02, box[1] + 0.02) != WHITE, "the page picture does not show the card moved"
    assert page.pixel(left + 0.02, top + 0.02) == WHITE, "the page picture still shows the card where it was"
    page.act("#undo", "undo")
    assert close(page.objects()[card["number"] - 1]["box"], card["box"]), "one Undo did not put it back"
    page.act("#redo", "redo")
    page.click_at(box[0] + 0.05, box[1] + 0.05)
    page.wait(lambda: page.driver.execute_script(
        "return state.document.objects.filter((o) => o.selected).map((o) => o.number)") == [card["number"]],
              "the page to show the card picked")
    page.driver.execute_script("document.getElementById('document-view').focus()")
    ActionChains(page.driver).send_keys(Keys.ARROW_RIGHT).perform()
    page.wait(lambda: close(page.objects()[card["number"] - 1]["box"][:1], [box[0] + 1 / 72]), "the nudge")

    # A click on the desk picks nothing.
    page.ready()
    page.click_at(page.drawn()["area"][0] + 0.1, page.drawn()["area"][1] + 0.1)
    page.wait(lambda: not any(o["selected"] for o in page.objects()), "the pick of nothing")
    page.ready()


# The document point (inches) under a point of the viewport, as the page reckons it.
POINT_UNDER = """const [x, y] = arguments, p = pointOf({clientX: x, clientY: y}); return [p.x, p.y];"""

CTRL_WHEEL = """const [x, y] = arguments;
document.getElementById('document-view').dispatchEvent(new WheelEvent('wheel', {
  deltaY: -100, ctrlKey: true, clientX: x, clientY: y, bubbles: true, cancelable: true }));"""


def sharp_and_zoomed(page, folder):
    """On a screen of two pixels a CSS pixel the page picture has twice the pixels; Ctrl+wheel
    zooms in about the pointer, the document point under it staying there."""
    def density():
        # The picture's own pixels over its CSS width, once the one last asked for is shown.
        return page.picture_current() and page.driver.execute_script(
            "const p = document.getElementById('page-picture'); return p.naturalWidth / p.clientWidth;")
    page.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": 1280, "height": 860, "deviceScaleFactor": 2, "mobile": False})
    page.wait(lambda: abs(density() - 2) < 0.02, "a picture of twice the pixels")
    page.shot(folder, "hidpi")
    page.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    page.wait(lambda: abs(density() - 1) < 0.02, "a picture of the screen's pixels again")

    card = [o for o in page.objects() if o["name"] == "Card"][0]
    x, y = page.viewport_point(card["box"][0] + 0.1, card["box"][1] + 0.1)
    before = page.driver.execute_script(POINT_UNDER, x, y)
    zoom = page.drawn()["zoom"]
    page.driver.execute_script(CTRL_WHEEL, x, y)
    page.wait(lambda: abs(page.drawn()["zoom"] - zoom * 1.25) < 0.01 * zoom and page.picture_current(), "the zoom")
    page.wait(lambda: close(page.driver.execute_script(POINT_UNDER, x, y), before, 1.5 / page.drawn()["zoom"]),
              "the point under the pointer to stay there")
    page.click("#zoom-fit")
    page.wait(lambda: abs(page.drawn()["zoom"] - zoom) < 0.01 * zoom and page.picture_current(), "the fit again")


def locked_and_hidden(page, folder):
    """Locked from the list of objects, the card stays put when dragged; hidden, it is not drawn
    and a click there meets nothing; both outlined as such, and shown and unlocked again."""
    card = [o for o in page.objects() if o["name"] == "Card"][0]
    number, box = card["number"], card["box"]
    row = '#objects tr[data-number="%d"] ' % number
    page.act(row + 'button[data-role="lock"]', "lock")
    page.wait(lambda: page.find('#page-outlines .outline.locked[data-number="%d"]' % number), "the locked outline")
    page.wait(page.picture_current, "the page picture")
    page.press_at(box[0] + 0.1, box[1] + 0.1, then=[(30, 20), (60, 40)])
    page.ready()
    page.shot(folder, "locked")
    assert close(page.objects()[number - 1]["box"], box), "a locked object was dragged"
    # Nor does a move the page sends for it move it.
    page.driver.execute_script("act({action: 'move', dx: 1, dy: 0.5})")
    page.ready()
    assert "select what to move" in page.text("message"), page.text("message")
    assert close(page.objects()[number - 1]["box"], box), "a locked object was moved"
    page.act(row + 'button[data-role="hide"]', "hide")
    assert not page.objects()[number - 1]["selected"], "a hidden object stays picked"
    page.wait(lambda: page.find('#page-outlines .outline.hidden-object[data-number="%d"]' % number),
              "the hidden outline")
    page.shot(folder, "locked_hidden")
    assert page.pixel(box[0] + 0.02, box[1] + 0.02) == WHITE, "a hidden object is drawn"
    page.click_at(box[0] + 0.1, box[1] + 0.1)
    page.ready()
    assert not any(o["selected"] for o in page.objects()), "a click picked a hidden object"
    # Hiding is one step that Undo takes back and Redo does again.
    page.act("#undo", "undo")
    assert not page.objects()[number - 1]["hidden"], "Undo left the card hidden"
    page.act("#redo", "redo")
    assert page.objects()[number - 1]["hidden"], "Redo did not hide the card again"
    page.act(row + 'button[data-role="hide"]', "hide")
    page.act(row + 'button[data-role="lock"]', "lock")
    assert not page.objects()[number - 1]["locked"] and not page.objects()[number - 1]["hidden"]
    assert page.pixel(box[0] + 0.02, box[1] + 0.02) != WHITE, "a shown object is not drawn"


WIGGLE = """const [number, view, done] = arguments;
fetch('/api/wiggle?object=' + number + '&views=5&size=256&view=' + view)
  .then((r) => r.arrayBuffer()).then((b) => done(Array.from(new Uint8Array(b)).join(',')));"""


# The lens preview at an angle, decoded by the browser: [width, height, r, g, b, r, g, b, ...].
# The server drops a lens picture when a newer angle is asked for (the page's own slider may ask
# meanwhile) and answers 503 while work runs, so a refused picture is asked for again.
LENS = DECODE + """const [number, angle, done] = arguments;
async function lens(tries) {
  const r = await fetch('/api/lens?object=' + number + '&angle=' + angle + '&size=512');
  if (r.ok || tries <= 1) return r;
  await new Promise((wake) => setTimeout(wake, 250));
  return lens(tries - 1);
}
lens(40).then(async (r) => {
  if (!r.ok) throw new Error('lens ' + r.status + ': ' + await r.text());
  const image = await decoded(r);
  const out = [image.width, image.height];
  for (let i = 0; i < image.data.length; i += 4) out.push(image.data[i], image.data[i + 1], image.data[i + 2]);
  done(out);
}).catch((e) => done(String(e)));"""


# The loupe of a region of the print ("x,y,w,h"), as the server cut it: [x, y, w, h, r, g, b, ...].
LOUPE = DECODE + """const [number, region, done] = arguments;
fetch('/api/lens?object=' + number + '&loupe=' + region).then(async (r) => {
  if (!r.ok) throw new Error('loupe ' + r.status + ': ' + await r.text());
  const cut = JSON.parse(r.headers.get('X-Loupe')), image = await decoded(r);
  const out = [cut.x, cut.y, cut.width, cut.height];
  for (let i = 0; i < image.data.length; i += 4) out.push(image.data[i], image.data[i + 1], image.data[i + 2]);
  done(out);
}).catch((e) => done(String(e)));"""


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:]


def band_average(print_file, dpi, lpi, views, angle, lenses, rows):
    """What each lens shows from angle: the average of the print columns under the band it
    focuses on (one view's share of the strip, slid across it by the angle), parts of pixels
    included, on the print rows the preview samples."""
    width, height, pixels = print_file
    pitch = dpi / lpi
    band = pitch / views
    offset = (angle + 1) / 2 * (pitch - band)
    spacing = pitch
    out = []
    for i in range(rows):
        y = min(height - 1, int(i * spacing + spacing / 2))
        for lens in range(lenses):
            start = lens * pitch + offset
            end = min(start + band, width)
            total, sums, p = 0.0, [0.0, 0.0, 0.0], int(start)
            while p < end:
                weight = min(end, p + 1) - max(start, p)
                for c in range(3):
                    sums[c] += weight * pixels[(y * width + p) * 3 + c]
                total += weight
                p += 1
            out.extend(round(v / total) for v in sums)
    return out


def lens_through_print(page, workspace, folder):
    """The card interlaced at 40.2 LPI; the lens preview at three angles is the band average of
    the print file itself."""
    card = [o for o in page.objects() if o["name"] == "Card"][0]
    page.act('#objects tr[data-number="%d"] td:nth-child(3)' % card["number"], "select")
    page.set_field("print-name", "print.tif")
    page.act("#interlace", "interlace")
    ppm = os.path.join(workspace, "print.ppm")
    subprocess.run(["vips", "copy", os.path.join(workspace, "print.tif"), ppm], check=True)
    print_file = read_ppm(ppm)
    for angle in (-100, 20, 100):
        seen = page.driver.execute_async_script(LENS, card["number"], angle)
        assert isinstance(seen, list), "angle %d: %s" % (angle, seen)
        width, height = seen[0], seen[1]
        expected = band_average(print_file, card["print"]["dpi"], card["print"]["lpi"], card["frames"],
                                angle / 100, width, height)
        worst = max(abs(a - b) for a, b in zip(seen[2:], expected))
        assert len(seen) - 2 == len(expected) and worst <= 1, "angle %d: off by %d" % (angle, worst)
    # The loupe is the print pixel for pixel, in the middle and held past its bottom-right
    # corner (slid back inside); the page's box, clicked at the lens picture's corner, goes there.
    width, height, pixels = print_file
    page.driver.execute_script("document.getElementById('lens-look').scrollIntoView()")
    # The lens picture of the new print may still be on its way (slow in a sanitizer's build):
    # a click aimed at its corner before it has its size lands somewhere else.
    page.wait(lambda: page.driver.execute_script(LENS_SHOWN, card["number"]), "the lens picture of the print")
    lens = page.find("#lens")[0]
    ActionChains(page.driver).move_to_element_with_offset(lens, lens.size["width"] // 2 - 1,
                                                          lens.size["height"] // 2 - 1).click().perform()
    page.wait(lambda: (page.find("#loupe")[0].get_attribute("data-region") or "").endswith(",160,160")
              and page.find("#loupe")[0].get_attribute("data-region").startswith("%d," % (width - 160)),
              "the loupe at the print's corner")
    for region in ("%d,%d,48,40" % (width // 3, height // 2), "%d,%d,64,64" % (width - 20, height - 5)):
        seen = page.driver.execute_async_script(LOUPE, card["number"], region)
        assert isinstance(seen, list), seen
        x, y, w, h = seen[:4]
        assert 0 <= x and x + w <= width and 0 <= y and y + h <= height and w * h * 3 == len(seen) - 4, seen[:4]
        expected = [pixels[((y + j) * width + x + i) * 3 + c] for j in range(h) for i in range(w) for c in range(3)]
        assert seen[4:] == expected, "the loupe at %s is not the print's pixels" % region
    assert seen[:2] == [width - 64, height - 64], seen[:4]
    page.shot(folder, "lens")


def download_package(page, gxhost, downloads):
    """The card's package saved; its download is the whole package as a job file, which
    `gxhost info` reopens as the package it holds."""
    card = [o for o in page.objects() if o["name"] == "Card"][0]
    page.act('#objects tr[data-number="%d"] td:nth-child(3)' % card["number"], "select")
    page.set_field("package-folder", "packages")
    page.act("#save-package", "save-package")
    downloaded = page.download(downloads, "Card.vxp")
    info = subprocess.run([gxhost, "info", downloaded], check=True, capture_output=True, text=True).stdout
    assert "Package:      %s\n" % downloaded in info and "Views:        4\n" in info, info


def second_package(page):
    """A second 3D image made from two of the uploaded pictures, placed from the workspace list,
    through Create Motion View's dialog."""
    before = len(page.objects())
    for name in ("view3.png", "view4.png"):
        page.click('#files li[data-name="%s"] input' % name)
    page.act("#place", "place")
    page.wait(lambda: sum(o["selected"] for o in page.objects()) == 2 == len(page.objects()) - before,
              "two pictures placed and picked")
    page.click('[data-tool="motion-view"]')
    page.fill(10511, {1002: "Back", 1003: "40.2", 1004: "600", 1159: "3"})
    page.finished("tool")
    page.wait(lambda: any(o["name"] == "Back" for o in page.objects()), "the second 3D image")


LENS_SHOWN = """const l = document.getElementById('lens');
return l.complete && l.naturalWidth > 0 && l.clientWidth > 0 && l.src.includes('object=' + arguments[0] + '&')
    && new RegExp('[?&]v=' + state.generation + '(&|$)').test(l.src);"""
WIGGLE_SHOWN = """const w = document.getElementById('wiggle');
return w.complete && w.naturalWidth > 0 && w.dataset.generation == String(state.generation) ? w.dataset.kind : null;"""


def composite(page, folder):
    """Both 3D images made one composite: listed as a composite view, its layers nearest first
    with their depths; a depth typed there changes the wiggle's views; the anaglyph plays; undo
    and redo walk the depth and the composite back and forth."""
    page.ready()
    boxes = [o["box"] for o in page.objects() if o["class"] == "AVXImage"]
    page.wait(page.picture_current, "the page picture with both 3D images")
    # A click picks the card, a shift-click adds the second image, drawn over it.
    page.click_at(boxes[0][2] - 0.1, boxes[0][1] + 0.1)
    page.wait(lambda: sum(o["selected"] for o in page.objects()) == 1, "the card picked")
    page.click_at(boxes[1][2] - 0.1, boxes[1][3] - 0.1, shift=True)
    page.wait(lambda: sum(o["selected"] for o in page.objects()) == 2, "the shift-click to add")
    page.ready()
    page.wait(lambda: len(page.find("#page-outlines .outline.selected")) == 2, "the selection outlined")
    page.shot(folder, "picked")
    page.act('[data-tool="composite-create"]', "tool")
    rows = [r.text for r in page.find("#objects tr")]
    assert not any("AVXComposition" in row for row in rows), rows
    assert any("Composite view" in row for row in rows), rows
    number = [o for o in page.objects() if o["class"] == "AVXComposition"][0]["number"]
    page.wait(lambda: len(page.find('#members input[data-role="depth"]')) == 2, "the layers")
    page.wait(lambda: page.find("#wiggle")[0].get_attribute("data-view") is not None, "the wiggle")
    page.ensure_nothing_hidden_shows()
    flat = page.driver.execute_async_script(WIGGLE, number, 0)

    def depths():
        return [m["depth"] for m in [o for o in page.objects() if o["number"] == number][0]["members"]]

    def typed(text="0.5"):
        # The list is drawn again with each change of the document: look the field up afresh.
        field = page.find('#members input[data-role="depth"]')[1]
        field.clear()
        field.send_keys(text + Keys.TAB)
        return True
    page.wait(typed, "typing a depth")
    page.wait(lambda: 0.5 in depths(), "the depth changed")
    page.ready()
    assert page.driver.execute_async_script(WIGGLE, number, 0) != flat, "the wiggle did not change with the depth"
    page.wait(lambda: page.find('#members input[data-role="depth"]')[1].get_attribute("value") == "0.5",
              "the layer behind the print listed last")
    page.driver.execute_script("document.getElementById('layers').scrollIntoView()")
    page.wait(lambda: page.driver.execute_script(WIGGLE_SHOWN) == "wiggle", "the wiggle playing")
    page.shot(folder, "wiggle")
    page.click("#anaglyph")
    page.wait(lambda: page.driver.execute_script(WIGGLE_SHOWN) == "anaglyph", "the anaglyph")
    page.shot(folder, "anaglyph")
    page.click("#anaglyph")

    # Undo takes the depth back, then the composite; redo brings both again.
    page.act("#undo", "undo")
    assert depths() == [0.0, 0.0], depths()
    assert page.driver.execute_async_script(WIGGLE, number, 0) == flat, "undo left the wiggle as it was"
    page.act("#undo", "undo")
    assert not any(o["class"] == "AVXComposition" for o in page.objects()), "undo left the composite"
    assert sum(o["class"] == "AVXImage" for o in page.objects()) == 2
    page.act("#redo", "redo")
    page.act("#redo", "redo")
    assert sorted(depths()) == [0.0, 0.5], depths()
    assert page.driver.execute_async_script(WIGGLE, number, 0) != flat, "redo did not bring the depth back"

    # In a document measured in millimetres the layers show and take depths in millimetres.
    page.act('#objects tr[data-number="%d"] td:nth-child(3)' % number, "select")
    Select(page.find("#unit")[0]).select_by_visible_text("mm")
    page.wait(lambda: [f.get_attribute("value") for f in page.find('#members input[data-role="depth"]')]
              == ["0", "12.7"], "the depths in millimetres")
    assert page.find("#members li")[1].text.endswith("mm"), page.find("#members li")[1].text
    # Emptying the field on the way to a new value changes no depth (it used to set 0).
    page.wait(lambda: typed(""), "emptying a depth")
    page.ready()
    assert sorted(depths()) == [0.0, 0.5], depths()
    page.wait(lambda: typed("6.35"), "typing a depth in millimetres")
    page.wait(lambda: sorted(depths()) == [0.0, 0.25], "the depth of 6.35 mm stored as 0.25 in")


def run(gxhost, folder, root):
    folder = folder or os.path.join(root, "screenshots")
    os.makedirs(folder, exist_ok=True)
    with served(gxhost, root, Studio) as (workspace, downloads, pictures, page):
        # A print's rows take their time in a sanitizer's build.
        page.driver.set_script_timeout(300)
        drop_and_place(page, pictures, folder)
        motion_view(page, folder)
        labels_beside_fields(page, folder)
        drag_nudge_and_pick(page, folder)
        sharp_and_zoomed(page, folder)
        locked_and_hidden(page, folder)
        lens_through_print(page, workspace, folder)
        download_package(page, gxhost, downloads)
        second_package(page)
        composite(page, folder)
        print("studio page test passed")


if __name__ == "__main__":
    sys.exit(run_in_scratch(run, "gxhost_studio_"))
