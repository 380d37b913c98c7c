#!/usr/bin/env python3
"""gxhost serve driven in a real headless browser, as a designer would use it.

Usage: serve_page_test.py GXHOST [SCREENSHOT.png]

Places five pictures, makes a motion view through the module's dialogs (the odd picture
resized, a refused value told inside the dialog; every dialog drawn with its labels beside their
fields), plays its frames with Start Preview, changes the print settings on the 3D image's page, saves the package, interlaces it and downloads the print, which must equal `gxhost interlace` of the same
package byte for byte; undoes and redoes from the page; reopens a document whose package moved,
answering the module's questions; previews a poster through the lens and cancels its long
interlace, its progress shown meanwhile; makes a composite view, orders its members by depth and
renders it, its progress recorded; and runs the pitch test through its dialog, placing the test strip in the document.
Exits 77 (skipped) when chromium or its driver is not installed.
"""
import contextlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SKIP = 77


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service as ChromeService
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    skip("python3-selenium is not installed (scripts/setup.sh installs it)")

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = shutil.which("chromedriver")
if not CHROMIUM or not DRIVER:
    skip("chromium and chromium-driver are not installed (scripts/setup.sh installs them)")


def write_png(path, width, height, shift):
    """A small picture whose content moves with shift, so the views differ."""
    rows = b"".join(b"\0" + bytes(value for x in range(width)
                                   for value in (((x + shift) * 5) % 256, (y * 4) % 256, (x * y + shift * 40) % 256))
                    for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


# Each control of the dialog on screen: its text, its field's id (0 for a label) and the box of
# what it shows (a label's text, not the room the template gives it).
CONTROLS = """return [...document.querySelectorAll('#question .control')].map((n) => {
  const field = n.querySelector('[data-id]'), r = (n.firstElementChild || n).getBoundingClientRect();
  return [n.textContent.trim(), field ? Number(field.dataset.id) : 0, r.left, r.top, r.right, r.bottom]; });"""


class Page:
    def __init__(self, driver):
        self.driver = driver
        self.shots = None  # a folder for a screenshot of each dialog checked

    def wait(self, condition, what, timeout=240):
        def holds(_):
            try:
                return condition()
            except Exception:  # the page redrew what was being looked at: look again
                return False
        try:
            return WebDriverWait(self.driver, timeout, poll_frequency=0.1).until(holds)
        except Exception:
            raise AssertionError("timed out waiting for " + what + "; page says: " + self.text("message"))

    def find(self, css):
        return self.driver.find_elements(By.CSS_SELECTOR, css)

    def text(self, element_id):
        found = self.find("#" + element_id)
        return found[0].text if found else ""

    def click(self, css):
        def clicked():
            found = self.find(css)
            if not found or not found[0].is_displayed() or not found[0].is_enabled():
                return False
            found[0].click()
            return True
        self.wait(clicked, "clicking " + css)

    def ready(self):
        self.wait(lambda: self.find('#status[data-state="ready"]'), "the module to be ready")

    def question(self, kind):
        self.wait(lambda: self.find('#question:not([hidden]) .box[data-kind="%s"]' % kind), "a " + kind)
        return self.find("#question .box")[0]

    def dialog(self, dialog_id):
        self.wait(lambda: self.find('#question:not([hidden]) .box[data-dialog-id="%d"]' % dialog_id),
                  "dialog %d" % dialog_id)
        return self.find("#question .box")[0]

    def type(self, control_id, text):
        def typed():
            field = self.find('#question .box [data-id="%d"]' % control_id)[0]
            field.clear()
            field.send_keys(text)
            return field.get_attribute("value") == text
        self.wait(typed, "typing into control %d" % control_id)

    def press(self, control_id):
        def pressed():
            self.find('#question .box button[data-id="%d"]' % control_id)[0].click()
            return True
        self.wait(pressed, "pressing button %d" % control_id)

    def set_field(self, element_id, text):
        field = self.find("#" + element_id)[0]
        field.clear()
        field.send_keys(text)

    def finished(self, action):
        self.ready()
        message = self.text("message")
        assert message == action + ": done", "expected %s to succeed, page says: %s" % (action, message)

    def download(self, downloads, name):
        """Clicks the page's download link for name and waits for the whole file; its path."""
        self.click('#downloads a[download="%s"]' % name)
        path = os.path.join(downloads, name)
        self.wait(lambda: os.path.exists(path) and not os.path.exists(path + ".crdownload"), "the download of " + name)
        return path

    def act(self, css, action):
        self.click(css)
        self.finished(action)

    def beside(self, dialog_id, pairs):
        """Each pair (left, right) of the dialog on screen on one row, left ending before right
        begins: a field by its id, a label by its text, or by (text, n) for its n-th copy."""
        self.dialog(dialog_id)
        controls = self.driver.execute_script(CONTROLS)

        def box(what):
            if isinstance(what, int):
                return [c for c in controls if c[1] == what][0]
            text, nth = what if isinstance(what, tuple) else (what, 0)
            return [c for c in controls if c[1] == 0 and c[0] == text][nth]
        for left, right in pairs:
            a, b = box(left), box(right)
            same_row = abs((a[3] + a[5]) / 2 - (b[3] + b[5]) / 2) < 6
            assert same_row and a[4] <= b[2] + 1, "%s is not beside %s: %s %s" % (left, right, a, b)
        if self.shots:
            self.driver.save_screenshot(os.path.join(self.shots, "dialog_%d.png" % dialog_id))

    def fill(self, dialog_id, values, button=1, beside=()):
        """Types values (control id: text) into the dialog, whose pairs beside are checked first,
        and presses one of its buttons."""
        self.dialog(dialog_id)
        if beside:
            self.beside(dialog_id, beside)
        for control_id, text in values.items():
            self.type(control_id, text)
        if button:
            self.press(button)

    def answer(self, kind, expected, button):
        """The module's question of kind, whose text holds expected, answered with button."""
        box = self.question(kind)
        assert expected in box.text, box.text
        box.find_element(By.CSS_SELECTOR, 'button[data-button="%s"]' % button).click()


def start_server(gxhost, workspace):
    server = subprocess.Popen([gxhost, "serve", "--workspace", workspace, "--no-open"],
                              stdout=subprocess.PIPE, text=True)
    for line in server.stdout:
        if "http://" in line:
            return server, line[line.index("http://"):].strip()
    raise AssertionError("gxhost serve printed no address")


def start_browser(downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=1280,860"):
        options.add_argument(argument)
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    return webdriver.Chrome(service=ChromeService(executable_path=DRIVER), options=options)


def print_settings(page, width, lpi, dpi):
    page.click('#tool-page button[data-id="12486"]')
    page.fill(10515, {1159: width, 1003: lpi, 1080: dpi})
    page.finished("page")


def pick_only(page, folders, name):
    """Only name is picked in the workspace list, reached through folders from the top."""
    def nothing_picked():
        # Each click may redraw the list, so boxes are looked up again after every one.
        boxes = page.find("#files li input:checked")
        if boxes:
            boxes[0].click()
        return not boxes
    page.wait(nothing_picked, "the workspace list to have nothing picked")
    for folder in folders:
        page.click('#files li[data-name="%s"]' % folder)
    page.click('#files li[data-name="%s"] input' % name)


def missing_package_steps(page, workspace):
    """A document whose package was moved away is opened: the module asks whether to look for
    it, and the page answers yes and names where it went."""
    page.set_field("doc-name", "card.gxd")
    page.act("#save-doc", "save")
    os.rename(os.path.join(workspace, "packages"), os.path.join(workspace, "moved"))
    pick_only(page, [], "card.gxd")
    page.click("#open-doc")
    page.answer("message", "does not exist", 6)
    box = page.question("file")
    field = box.find_element(By.CSS_SELECTOR, 'input[data-role="path"]')
    field.clear()
    field.send_keys("moved/Card/Card.vxv")
    box.find_element(By.CSS_SELECTOR, 'button[data-button="ok"]').click()
    page.finished("open")
    page.wait(lambda: any("Card" in row.text for row in page.find("#objects tr")), "the card found again")
    # Back to the card's own page, as the steps after this expect.
    page.act('#objects tr[data-number="1"] td:nth-child(3)', "select")
    page.act('[data-tool="edit-3d"]', "tool")


def member_depths(page):
    return [float(field.get_attribute("value")) for field in page.find('#members input[data-role="depth"]')]


def composite_steps(page, downloads):
    """The saved package placed beside the card, both made one composite view, a member moved
    nearer through its View Options, and the composite rendered into a package to download, its
    progress among the steps its job reported."""
    pick_only(page, ["moved", "moved/Card"], "moved/Card/Card.vxv")
    page.act("#place", "place")
    page.act("#select-all", "select")
    page.act('[data-tool="composite-create"]', "tool")
    page.wait(lambda: len(page.find("#members li")) == 2, "the composite's members")
    assert member_depths(page) == [0.0, 0.0], member_depths(page)

    page.act('[data-tool="composite-edit"]', "tool")
    page.wait(lambda: len(page.find("#tool-page table.rows tr")) == 2, "the composite's rows")
    ActionChains(page.driver).double_click(page.find("#tool-page table.rows tr")[1]).perform()
    page.fill(10532, {1048: "-0.5"}, beside=[("Depth:", 1048), (1048, 1049)])
    page.finished("page")
    # Nearest first: the member moved in front of the print now leads.
    page.wait(lambda: member_depths(page)[0] < member_depths(page)[1] == 0.0, "the members by depth")

    page.click('#tool-page button:last-child')
    page.fill(10533, {1002: "Flat", 1051: "24"}, beside=[("Package name:", 1002), ("Number of Views:", 1051)])
    page.finished("page")
    # The render may end before the page next asks: the steps its job went through say it
    # reported its progress.
    steps = page.driver.execute_script("return state.job.steps")
    assert "Creating:" in steps, steps
    page.wait(lambda: any("Flat" in row.text for row in page.find("#objects tr.selected")), "the rendered image")
    page.set_field("package-folder", "flat")
    page.act("#save-package", "save-package")
    # The whole package comes down as one job file.
    page.click('#downloads a[download="Flat.vxp"]')
    downloaded = os.path.join(downloads, "Flat.vxp")
    page.wait(lambda: os.path.exists(downloaded) and os.path.getsize(downloaded) > 0, "the package download")


def pitch_test_steps(page, workspace):
    """The pitch test through its dialog, and the module's question whether to place the test
    strip answered yes from the page: the strip is written to the workspace and placed in the
    document as a picture, one step that undo takes back."""
    count = len(page.find("#objects tr"))
    page.click('[data-tool="pitch-test"]')
    page.fill(10512, {1081: "pitch.tif", 1095: "3", 1096: "4", 1097: "0.5"},
              beside=[("Output TIFF file name:", 1081), (1081, 1001), ("Number of strips:", 1095),
                      ("Strip height:", 1097), (1097, ("inches", 1))])
    page.answer("message", "import", 6)
    page.finished("tool")
    assert os.path.getsize(os.path.join(workspace, "pitch.tif")) > 0
    page.wait(lambda: len(page.find("#objects tr")) == count + 1, "the placed pitch test")
    assert "pitch" in page.find("#objects tr")[-1].text, page.find("#objects tr")[-1].text
    page.act("#undo", "undo")
    page.wait(lambda: len(page.find("#objects tr")) == count, "the placement undone")


@contextlib.contextmanager
def served(gxhost, root, page_class=Page):
    """gxhost serve on a fresh workspace in root and a headless browser on its page, both
    stopped after; yields the workspace, the browser's downloads folder, four pictures of
    120 x 90 whose content moves from one to the next, and the page, ready."""
    workspace = os.path.join(root, "workspace")
    downloads = os.path.join(root, "downloads")
    os.makedirs(workspace)
    os.makedirs(downloads)
    pictures = []
    for i in range(4):
        pictures.append(os.path.join(root, "view%d.png" % (i + 1)))
        write_png(pictures[-1], 120, 90, i * 6)
    server, address = start_server(gxhost, workspace)
    driver = None
    try:
        driver = start_browser(downloads)
        page = page_class(driver)
        driver.get(address)
        page.ready()
        yield workspace, downloads, pictures, page
    finally:
        if driver:
            driver.quit()
        server.terminate()
        server.wait(timeout=30)


def run_in_scratch(run, prefix):
    """Runs run(gxhost, argument, root) in a scratch folder that goes after; run's module
    docstring is the usage when gxhost is not given."""
    if len(sys.argv) < 2:
        print(sys.modules[run.__module__].__doc__)
        return 2
    root = tempfile.mkdtemp(prefix=prefix)
    try:
        run(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None, root)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 0


def run(gxhost, screenshot, root):
    with served(gxhost, root) as (workspace, downloads, pictures, page):
        page.shots = os.path.dirname(screenshot) if screenshot else None
        # Four pictures and one narrower uploaded into the workspace and placed.
        narrow = os.path.join(root, "narrow.png")
        write_png(narrow, 100, 90, 30)
        page.find("#upload-input")[0].send_keys("\n".join(pictures + [narrow]))
        page.click("#upload")
        page.wait(lambda: len(page.find("#files li input:checked")) == 5, "the uploads to be listed")
        page.act("#place", "place")
        assert len(page.find("#objects tr.selected")) == 5

        # Create Motion View through its dialogs, each drawn as its template places it: the
        # narrow picture resized to the others' size, the width shown rounded (120 pixels at
        # 72 dpi), and a value the dialog refuses told inside it, with what was typed kept.
        page.click('[data-tool="motion-view"]')
        page.answer("message", "different sizes", 1)
        page.fill(10513, {}, beside=[("Width:", 1159), (1159, "Pixels"), ("Height:", 1160),
                                     (1160, ("Pixels", 1)), ("Method:", 1158)])
        page.fill(10511, {1002: "Card", 1003: "fifteen"},
                  beside=[("View name:", 1002), ("Printer Resolution (DPI):", 1004), ("Lens LPI:", 1003),
                          ("Output Width (inches):", 1159)])
        refusal = page.wait(lambda: page.find('#question .box[data-kind="dialog"] [data-role="refusal"]'),
                            "the refusal in the dialog")[0]
        assert "number" in refusal.text, refusal.text
        field = page.find('#question .box [data-id="1003"]')[0]
        assert field.get_attribute("value") == "fifteen" and "refused" in field.get_attribute("class")
        assert page.find('#question .box [data-id="1159"]')[0].get_attribute("value") == "1.6667"
        page.fill(10511, {1003: "15", 1004: "300", 1159: "2"})
        page.finished("tool")
        page.wait(lambda: any("Card" in row.text for row in page.find("#objects tr.selected")), "the 3D image")
        page.wait(lambda: page.find("#frames img") and all(img.get_attribute("naturalWidth") != "0"
                                                           for img in page.find("#frames img")), "the frames")

        # The page's blend and separator dialogs as their templates place them, then cancelled.
        page.act('[data-tool="edit-3d"]', "tool")
        for button, dialog, pairs in [(1053, 10538, [(1026, 1000), ("Number of frames to insert:", 1029)]),
                                      (1025, 10525, [(1026, 1000), ("Ratio (frames:sep):", 1030), (1030, ":"),
                                                     (":", 1029), ("R:", 1036), ("B:", 1038)])]:
            page.click('#tool-page button[data-id="%d"]' % button)
            page.fill(dialog, {}, button=2, beside=pairs)
            page.ready()

        # Start Preview plays the frames in the page; Stop Preview stops them.
        page.act('#tool-page button[data-id="12484"]', "page")
        frames = set()
        page.wait(lambda: frames.add(page.find("#animation")[0].get_attribute("data-frame")) or len(frames) > 2,
                  "the preview to play the frames")
        if page.shots:
            page.driver.save_screenshot(os.path.join(page.shots, "start_preview.png"))
        page.act('#tool-page button[data-id="12485"]', "page")
        assert page.driver.execute_script("return state.playing") is None, "the preview plays on after Stop"

        # Settings the image cannot print with are told inside the dialog, which comes back
        # with what was typed; then print settings changed there: one undoable change.
        page.click('#tool-page button[data-id="12486"]')
        page.fill(10515, {1159: "2", 1003: "500", 1080: "400"})
        refusal = page.wait(lambda: page.find('#question .box[data-dialog-id="10515"] [data-role="refusal"]'),
                            "the unusable settings told in the dialog")[0]
        assert "These settings cannot be used" in refusal.text and "finer" in refusal.text, refusal.text
        assert page.find('#question .box [data-id="1003"]')[0].get_attribute("value") == "500"
        if page.shots:
            page.driver.save_screenshot(os.path.join(page.shots, "unusable_settings.png"))
        page.fill(10515, {1003: "20"})
        page.finished("page")
        page.wait(lambda: page.find("#lens") and page.find("#lens")[0].get_attribute("naturalWidth") not in ("0", None),
                  "the lens preview")
        if screenshot:
            page.driver.save_screenshot(screenshot)

        page.act("#undo", "undo")
        assert page.find("#redo")[0].is_enabled()
        page.act("#redo", "redo")
        assert not page.find("#redo")[0].is_enabled()

        # Undo and redo leave nothing selected, as in the editor.
        page.act('#objects tr[data-number="1"] td:nth-child(3)', "select")
        page.set_field("package-folder", "packages")
        page.act("#save-package", "save-package")
        page.set_field("print-name", "print.tif")
        page.act("#interlace", "interlace")
        downloaded = page.download(downloads, "print.tif")
        reference = os.path.join(root, "reference.tif")
        subprocess.run([gxhost, "interlace", os.path.join(workspace, "packages", "Card", "Card.vxv"),
                        "-o", reference], check=True, stdout=subprocess.DEVNULL)
        with open(downloaded, "rb") as a, open(reference, "rb") as b:
            assert a.read() == b.read(), "the downloaded print differs from gxhost interlace's"

        missing_package_steps(page, workspace)

        # A poster's lens preview is drawn at once, and its long interlace is cancelled from the
        # page: nothing of it stays in the workspace, and the next interlace works.
        before = sorted(os.listdir(workspace))
        lens = page.find("#lens")[0].get_attribute("src")
        print_settings(page, "30", "20", "1200")
        page.wait(lambda: page.driver.execute_script(
            "const i = document.getElementById('lens'); return i.complete && i.naturalWidth > 0 && i.src;")
                  not in (False, lens), "the poster's lens preview")
        page.set_field("print-name", "long.tif")
        page.click("#interlace")
        # A poster's rows take long enough that the page shows their progress before Cancel.
        page.wait(lambda: page.find("#progress")[0].is_displayed() and page.text("progress-text").strip(),
                  "the interlace's progress shown")
        shown = page.text("progress-text")
        page.click("#cancel")
        page.ready()
        assert page.text("message") == "interlace: cancelled", page.text("message")
        steps = page.driver.execute_script("return state.job.steps")
        assert any(shown.startswith(step.strip()) for step in steps), (shown, steps)
        assert sorted(os.listdir(workspace)) == before, os.listdir(workspace)
        print_settings(page, "2", "20", "400")
        page.set_field("print-name", "again.tif")
        page.act("#interlace", "interlace")

        composite_steps(page, downloads)
        pitch_test_steps(page, workspace)
        print("serve page test passed")


if __name__ == "__main__":
    sys.exit(run_in_scratch(run, "gxhost_page_"))
