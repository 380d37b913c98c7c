// The document as a page: the server draws the page picture (every object by the host's own
// drawing, where it stands); this file shows it, outlines the objects over it, and sends what the
// hand does: a click picks, a shift-click adds, a drag moves the selection, arrows nudge it.
// Where an object is and what a click meets are the server's to say; the outlines are only
// drawn from the boxes it publishes.
'use strict';

const studio = { zoom: 0, drawn: null, url: '', asked: '', press: null };
const kPointsPerInch = 72;

function pageZoom() {
  if (studio.zoom) return studio.zoom;
  const area = studio.drawn ? studio.drawn.area : [-0.5, -0.5, 9, 11.5];
  // The view's outer width: a scroll bar coming or going must not change the fit (and so the
  // picture, and so the scroll bar again).
  const room = Math.max(200, $('document-view').offsetWidth - 32);
  return Math.max(4, room / (area[2] - area[0]));
}

// Asks for the page picture after each change of the document or the zoom; a newer request
// makes an older answer stale.
async function showPage() {
  if (state.document && state.document.unit) $('unit').value = state.document.unit.symbol;
  const zoom = pageZoom();
  // Drawn at the screen's own pixels (two or more a CSS pixel on a HiDPI screen) and shown at
  // the zoom's size, so the page is as sharp as the screen; the outlines stay in CSS pixels.
  const density = screenDensity();
  const key = state.generation + ' ' + zoom.toFixed(3) + ' ' + density;
  drawOutlines();
  if (key === studio.asked) return;
  studio.asked = key;
  try {
    const response = await fetch('/api/page?zoom=' + (zoom * density).toFixed(3) + '&v=' + state.generation);
    if (!response.ok) throw new Error((await response.json().catch(() => ({}))).error || response.statusText);
    const drawn = JSON.parse(response.headers.get('X-Page-Drawn'));
    drawn.zoom /= density;
    const blob = await response.blob();
    if (key !== studio.asked) return;
    if (studio.url) URL.revokeObjectURL(studio.url);
    studio.url = URL.createObjectURL(blob);
    studio.drawn = drawn;
    const picture = $('page-picture');
    picture.style.width = Math.round((drawn.area[2] - drawn.area[0]) * drawn.zoom) + 'px';
    picture.src = studio.url;
    picture.dataset.generation = state.generation;
    picture.dataset.key = key;
    if (studio.anchor) keepAnchor(picture);
    $('zoom-text').textContent = Math.round(drawn.zoom / kPointsPerInch * 100) + '%';
    drawOutlines();
    // Fitting to the view needs the area, known only once the first picture came: one more
    // picture at most for each change.
    if (!studio.zoom && studio.refitted !== state.generation && Math.abs(pageZoom() - drawn.zoom) > 0.01 * drawn.zoom) {
      studio.refitted = state.generation;
      showPage();
    }
  } catch (e) {
    studio.asked = '';
    say('page picture: ' + e.message, true);
  }
}

function screenDensity() {
  return Math.min(4, Math.max(1, window.devicePixelRatio || 1));
}

// The window moved to a screen of another density (or the browser's zoom changed it): the
// picture is asked for again at the new one. Looked at twice a second rather than through a
// media query's change event, which does not always come when the density is changed from
// outside the page.
let shownDensity = screenDensity();
setInterval(() => {
  if (screenDensity() === shownDensity) return;
  shownDensity = screenDensity();
  showPage();
}, 500);

function toView(box) {
  const { area, zoom } = studio.drawn;
  return { left: (box[0] - area[0]) * zoom, top: (box[1] - area[1]) * zoom,
           width: (box[2] - box[0]) * zoom, height: (box[3] - box[1]) * zoom };
}

// Ctrl+wheel zooms about the pointer: the document point under it stays under it once the
// picture at the new zoom came.
function wheeled(event) {
  if (!(event.ctrlKey || event.metaKey) || !studio.drawn) return;
  event.preventDefault();
  studio.anchor = { at: pointOf(event), x: event.clientX, y: event.clientY };
  setZoom(Math.min(2400, Math.max(4, pageZoom() * (event.deltaY < 0 ? 1.25 : 0.8))));
}

async function keepAnchor(picture) {
  const anchor = studio.anchor;
  studio.anchor = null;
  await picture.decode().catch(() => {});
  const { area, zoom } = studio.drawn, sheet = $('page-sheet').getBoundingClientRect(), view = $('document-view');
  view.scrollLeft += sheet.left + (anchor.at.x - area[0]) * zoom - anchor.x;
  view.scrollTop += sheet.top + (anchor.at.y - area[1]) * zoom - anchor.y;
}

function drawOutlines() {
  const layer = $('page-outlines');
  if (!studio.drawn) return layer.replaceChildren();
  const outlines = [];
  for (const object of state.document.objects || []) {
    if (!object.box) continue;
    const place = toView(object.box);
    // Locked and hidden objects are outlined apart: they stay where they are when dragged.
    const outline = el('div', { className: 'outline' + (object.selected ? ' selected' : '') +
                                           (object.locked ? ' locked' : '') + (object.hidden ? ' hidden-object' : ''),
                                data: { number: object.number }, title: object.name || object.class });
    outline.style.left = place.left + 'px';
    outline.style.top = place.top + 'px';
    outline.style.width = place.width + 'px';
    outline.style.height = place.height + 'px';
    outlines.push(outline);
  }
  layer.replaceChildren(...outlines);
}

// The document point (inches) under a mouse event.
function pointOf(event) {
  const corner = $('page-sheet').getBoundingClientRect();
  const { area, zoom } = studio.drawn;
  return { x: area[0] + (event.clientX - corner.left) / zoom, y: area[1] + (event.clientY - corner.top) / zoom };
}

// The object the server's boxes put on top at point p, drawn last; a hidden one is not met.
function objectAt(p) {
  const objects = state.document.objects || [];
  for (let i = objects.length - 1; i >= 0; --i) {
    const box = objects[i].box;
    if (objects[i].hidden) continue;
    if (box && p.x >= box[0] && p.x < box[2] && p.y >= box[1] && p.y < box[3]) return objects[i];
  }
  return null;
}

function pressed(event) {
  if (event.button !== 0 || !studio.drawn) return;
  event.preventDefault();
  $('document-view').focus();
  const at = pointOf(event);
  const hit = objectAt(at);
  const adding = event.shiftKey || event.ctrlKey || event.metaKey;
  // Pressing on the selection keeps it, so that it can be dragged as a whole; anything else
  // is picked at once.
  const onSelection = hit && hit.selected && !adding;
  if (!onSelection) act({ action: 'pick', x: at.x, y: at.y, add: adding });
  // A locked object stays where it is: its outline does not follow the hand.
  const moving = (onSelection ? state.document.objects.filter((o) => o.selected) : hit && !adding ? [hit] : [])
    .filter((o) => !o.locked);
  studio.press = { at, x: event.clientX, y: event.clientY, moved: false, onSelection,
                   numbers: new Set(moving.map((o) => o.number)) };
}

function dragged(event) {
  const press = studio.press;
  if (!press || !press.numbers.size) return;
  const dx = event.clientX - press.x, dy = event.clientY - press.y;
  if (!press.moved && Math.hypot(dx, dy) < 3) return;
  press.moved = true;
  for (const outline of $('page-outlines').children)
    if (press.numbers.has(Number(outline.dataset.number)))
      outline.style.transform = 'translate(' + dx + 'px,' + dy + 'px)';
}

function released(event) {
  const press = studio.press;
  studio.press = null;
  if (!press) return;
  if (press.moved && press.numbers.size) {
    const to = pointOf(event);
    act({ action: 'move', dx: to.x - press.at.x, dy: to.y - press.at.y });
  } else if (press.onSelection) {
    act({ action: 'pick', x: press.at.x, y: press.at.y, add: false });
  }
}

function setZoom(zoom) {
  studio.zoom = zoom;
  showPage();
}

function nudge(event) {
  const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[event.key];
  if (!steps || !(state.document.objects || []).some((o) => o.selected)) return false;
  const size = (event.shiftKey ? 10 : 1) / kPointsPerInch;
  act({ action: 'move', dx: steps[0] * size, dy: steps[1] * size });
  return true;
}

$('page-sheet').addEventListener('mousedown', pressed);
window.addEventListener('mousemove', dragged);
window.addEventListener('mouseup', released);
$('document-view').addEventListener('keydown', (event) => { if (nudge(event)) event.preventDefault(); });
$('zoom-in').onclick = () => setZoom(pageZoom() * 1.25);
$('zoom-out').onclick = () => setZoom(pageZoom() / 1.25);
$('zoom-fit').onclick = () => setZoom(0);
$('document-view').addEventListener('wheel', wheeled, { passive: false });
window.addEventListener('resize', () => { if (!studio.zoom) showPage(); });

// Files dropped on the page are uploaded (asking before one replaces a file of the same name)
// and placed where they fell, as one undo step; dropped on the workspace they are only uploaded.
async function dropped(event, placing) {
  event.preventDefault();
  const files = event.dataTransfer && event.dataTransfer.files;
  if (!files || !files.length) return;
  const at = placing && studio.drawn ? pointOf(event) : null;
  const saved = await uploadFiles(files);
  if (saved && at) act({ action: 'place', paths: saved, at });
}

for (const [id, placing] of [['document-view', true], ['workspace-panel', false]]) {
  $(id).addEventListener('dragover', (event) => { event.preventDefault(); event.dataTransfer.dropEffect = 'copy'; });
  $(id).addEventListener('drop', (event) => dropped(event, placing));
}

// --- Layers of a composite: members nearest first, each with its depth as a slider and as a
// typed value, in the document's unit (the server keeps inches); a change re-renders
// preview-sized views, played back and forth.
const wiggle = { views: 5, timer: null, urls: [], key: '', rows: '', anaglyph: false };

function documentUnit() {
  return (state.document && state.document.unit) || { symbol: 'in', perInch: 1 };
}

function setDepth(target, member, value) {
  const unit = documentUnit();
  const depth = Number(value) / unit.perInch;
  if (!Number.isFinite(depth)) return say('a depth is a number of ' + unit.symbol, true);
  act({ action: 'depth', object: target.number, member: member.member, depth });
}

function layerRow(target, member) {
  const unit = documentUnit();
  // Two inches either way, in steps of a twentieth of an inch, whatever the unit.
  const slider = el('input', { type: 'range', min: -2 * unit.perInch, max: 2 * unit.perInch,
                               step: 0.05 * unit.perInch, value: member.depth * unit.perInch,
                               data: { member: member.member, role: 'depth-slider' } });
  const typed = el('input', { type: 'number', step: 'any', value: fmt(member.depth * unit.perInch), className: 'depth',
                              data: { member: member.member, role: 'depth' } });
  slider.oninput = () => { typed.value = fmt(slider.value); };
  slider.onchange = () => setDepth(target, member, slider.value);
  typed.onchange = () => {
    // An emptied field is someone about to type a new depth, not a depth of 0.
    if (typed.value.trim() !== '') setDepth(target, member, typed.value);
  };
  return el('li', { data: { member: member.member } },
            el('img', { src: previewUrl(target.number, 0, 64, member.member), alt: member.name }),
            el('span', { className: 'layer-name' }, member.name),
            el('label', {}, slider), el('label', {}, typed, ' ' + unit.symbol));
}

$('unit').onchange = () => act({ action: 'unit', unit: $('unit').value });

function showLayers(target) {
  const members = $('members');
  const composite = target && target.members ? target : null;
  $('layers').hidden = !composite;
  if (!composite) { stopWiggle(); wiggle.rows = ''; return members.replaceChildren(); }
  // Drawn again only when a layer or the unit changed: a redraw for some other change of the
  // document would take a depth out from under the designer's typing.
  const rows = JSON.stringify([composite.number, documentUnit().symbol,
                               composite.members.map((m) => [m.member, m.name, m.depth])]);
  if (rows !== wiggle.rows) {
    wiggle.rows = rows;
    members.replaceChildren(...composite.members.map((m) => layerRow(composite, m)));
  }
  loadWiggle(composite);
}

function stopWiggle() {
  clearInterval(wiggle.timer);
  wiggle.timer = null;
  wiggle.key = '';
}

// Asks for every view of the wiggle (or the anaglyph) and, once they came, plays them.
async function loadWiggle(target) {
  const key = target.number + ' ' + state.generation + ' ' + wiggle.anaglyph;
  if (key === wiggle.key) return;
  stopWiggle();
  wiggle.key = key;
  const base = '/api/wiggle?object=' + target.number + '&views=' + wiggle.views + '&size=384&v=' + state.generation;
  const asked = wiggle.anaglyph ? [base + '&anaglyph=1']
                                : Array.from({ length: wiggle.views }, (_, v) => base + '&view=' + v);
  const urls = [];
  for (const url of asked) {
    const response = await fetch(url);
    if (key !== wiggle.key) return;
    if (!response.ok) return say('wiggle: ' + response.statusText, true);
    urls.push(URL.createObjectURL(await response.blob()));
  }
  for (const old of wiggle.urls) URL.revokeObjectURL(old);
  wiggle.urls = urls;
  const picture = $('wiggle');
  picture.dataset.generation = state.generation;
  picture.dataset.kind = wiggle.anaglyph ? 'anaglyph' : 'wiggle';
  // Back and forth: 0 1 2 ... n-1 n-2 ... 1.
  const order = urls.map((_, i) => i).concat(urls.map((_, i) => i).slice(1, -1).reverse());
  let step = 0;
  const show = () => { picture.src = urls[order[step++ % order.length]]; picture.dataset.view = order[(step - 1) % order.length]; };
  show();
  if (urls.length > 1) wiggle.timer = setInterval(show, 120);
}

$('anaglyph').onclick = () => {
  wiggle.anaglyph = !wiggle.anaglyph;
  $('anaglyph').textContent = wiggle.anaglyph ? 'Wiggle' : 'Anaglyph';
  wiggle.key = '';
  const target = lookTarget();
  if (target && target.members) loadWiggle(target);
};

// --- The loupe: a box on the lens picture, dragged (or clicked) to a place, shows that part of
// the print pixel for pixel, cut by the server from the interlaced rows. The server slides a box
// reaching past an edge back inside and says where it looked; the box is drawn there.
const loupe = { side: 160, at: [0.5, 0.5], key: '', dragging: false };

// The print's size in pixels: its width and resolution, and the lens picture's shape.
function printPixels(target) {
  const lens = $('lens');
  const width = Math.max(1, Math.round(target.print.width * target.print.dpi));
  return [width, Math.max(1, Math.round(width * lens.naturalHeight / Math.max(1, lens.naturalWidth)))];
}

function placeLoupeBox(region, size) {
  const lens = $('lens'), box = $('loupe-box');
  const sx = lens.clientWidth / size[0], sy = lens.clientHeight / size[1];
  box.style.left = region.x * sx + 'px';
  box.style.top = region.y * sy + 'px';
  box.style.width = Math.max(4, region.width * sx) + 'px';
  box.style.height = Math.max(4, region.height * sy) + 'px';
}

function loupeRegion(size) {
  const x = Math.round(loupe.at[0] * size[0] - loupe.side / 2), y = Math.round(loupe.at[1] * size[1] - loupe.side / 2);
  return { x, y, width: loupe.side, height: loupe.side };
}

async function showLoupe() {
  const target = lookTarget();
  if (!target || !target.frames || !target.print || !$('lens').naturalWidth) return;
  const size = printPixels(target), region = loupeRegion(size);
  const key = [target.number, state.generation, region.x, region.y, region.width].join(' ');
  placeLoupeBox(region, size);
  if (key === loupe.key) return;
  loupe.key = key;
  const response = await fetch('/api/lens?object=' + target.number + '&loupe=' +
                               [region.x, region.y, region.width, region.height].join(',') + '&v=' + state.generation);
  if (key !== loupe.key) return;
  if (!response.ok) { loupe.key = ''; return; }
  const cut = JSON.parse(response.headers.get('X-Loupe'));
  const picture = $('loupe');
  if (picture.src.startsWith('blob:')) URL.revokeObjectURL(picture.src);
  picture.src = URL.createObjectURL(await response.blob());
  picture.dataset.region = [cut.x, cut.y, cut.width, cut.height].join(',');
  $('loupe-where').textContent = 'pixels ' + cut.x + ', ' + cut.y + ' to ' + (cut.x + cut.width) + ', ' + (cut.y + cut.height);
  placeLoupeBox(cut, size);
}

function aimLoupe(event) {
  const r = $('lens').getBoundingClientRect();
  loupe.at = [Math.min(1, Math.max(0, (event.clientX - r.left) / r.width)),
              Math.min(1, Math.max(0, (event.clientY - r.top) / r.height))];
  const target = lookTarget();
  if (target && target.print) placeLoupeBox(loupeRegion(printPixels(target)), printPixels(target));
}

$('lens-frame').addEventListener('mousedown', (event) => {
  if (event.button !== 0) return;
  event.preventDefault();
  loupe.dragging = true;
  aimLoupe(event);
});
window.addEventListener('mousemove', (event) => { if (loupe.dragging) aimLoupe(event); });
window.addEventListener('mouseup', () => {
  if (!loupe.dragging) return;
  loupe.dragging = false;
  showLoupe();
});
$('lens').addEventListener('load', showLoupe);
