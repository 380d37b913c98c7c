// The page of gxhost serve. It shows what the server publishes (the document, the running
// job, the module's question) and sends what the user does. Every dialog of the module is drawn
// here by one renderer from the controls the server describes.
'use strict';

const $ = (id) => document.getElementById(id);
const state = { version: 0, folder: '', picked: new Set(), document: { objects: [] }, questionId: 0,
                lastJob: 0, look: null, playing: null, frame: 0, previewRate: 0 };

// The address carried the secret; the cookie keeps it, so it leaves the address bar.
if (location.search.includes('token=')) history.replaceState(null, '', '/');

function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (key === 'data') Object.assign(node.dataset, value);
    else if (key.startsWith('on')) node.addEventListener(key.slice(2), value);
    else if (key in node) node[key] = value;
    else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
}

async function call(path, body) {
  const response = await fetch(path, body === undefined ? {} : {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  if (body !== undefined) askSoon();
  const reply = await response.json().catch(() => ({ error: response.statusText }));
  if (!response.ok) throw new Error(reply.error || response.statusText);
  return reply;
}

function say(text, isError) {
  const box = $('message');
  box.textContent = text;
  box.className = isError ? 'message error' : 'message';
}

// The module does one thing at a time: what the user does while it works waits its turn here
// (a double click on a row is a select and then an edit), rather than being refused as busy.
let queue = Promise.resolve();
const finishing = new Map(); // job id -> what waits for its end

function act(request) {
  queue = queue.then(() => send(request));
  return queue;
}

// Requests of this page whose job has not been seen ending: until then the page is busy, even
// when a state from before the request (an older job's end) comes in meanwhile.
let sending = 0;

async function send(request) {
  sending++;
  showStatus();
  say('');
  try {
    const reply = await call('/api/action', request);
    await new Promise((resolve) => {
      finishing.set(reply.job, resolve);
      jobEnded(state.job);
    });
  } catch (e) {
    say(e.message, true);
  } finally {
    sending--;
    showStatus();
  }
}

function jobEnded(job) {
  if (!job || job.running) return;
  for (const [id, resolve] of finishing)
    if (id <= job.id) { finishing.delete(id); resolve(); }
}

// --- Workspace ---------------------------------------------------------------------------
async function showFolder(folder) {
  try {
    const reply = await call('/api/files?folder=' + encodeURIComponent(folder));
    state.folder = folder;
    $('folder').textContent = '/' + folder;
    const list = $('files');
    list.replaceChildren();
    if (folder) {
      const up = folder.includes('/') ? folder.slice(0, folder.lastIndexOf('/')) : '';
      list.append(el('li', { className: 'folder', onclick: () => showFolder(up) }, '..'));
    }
    for (const entry of reply.entries) {
      const name = entry.name.slice(entry.name.lastIndexOf('/') + 1);
      if (entry.folder) {
        list.append(el('li', { className: 'folder', data: { name: entry.name },
                               onclick: () => showFolder(entry.name) }, name + '/'));
        continue;
      }
      const box = el('input', { type: 'checkbox', checked: state.picked.has(entry.name),
                                onchange: (e) => e.target.checked ? state.picked.add(entry.name)
                                                                  : state.picked.delete(entry.name) });
      list.append(el('li', { data: { name: entry.name } }, el('label', {}, box, ' ' + name)));
    }
  } catch (e) {
    say(e.message, true);
  }
}

// A question of the page's own (not the module's): resolves true for its OK button.
function confirmOnPage(text, okLabel) {
  $('confirm-text').textContent = text;
  $('confirm-ok').textContent = okLabel;
  $('confirm').hidden = false;
  return new Promise((resolve) => {
    const end = (yes) => { $('confirm').hidden = true; resolve(yes); };
    $('confirm-ok').onclick = () => end(true);
    $('confirm-cancel').onclick = () => end(false);
  });
}

// Uploads files into the folder shown, asking before any replaces a file of the same name;
// the names saved, or nothing when the user kept the old files.
async function uploadFiles(files) {
  if (!files.length) return null;
  const listed = await call('/api/files?folder=' + encodeURIComponent(state.folder)).catch(() => ({ entries: [] }));
  const prefix = state.folder ? state.folder + '/' : '';
  const existing = new Set(listed.entries.map((e) => e.name));
  const clashes = [...files].map((f) => f.name).filter((name) => existing.has(prefix + name));
  if (clashes.length && !await confirmOnPage('Replace ' + clashes.join(', ') + ' in the workspace?', 'Replace'))
    return say('Upload cancelled: nothing was replaced'), null;
  const form = new FormData();
  for (const file of files) form.append('file', file, file.name);
  const response = await fetch('/api/upload?folder=' + encodeURIComponent(state.folder), { method: 'POST', body: form });
  const reply = await response.json().catch(() => ({ error: response.statusText }));
  if (!response.ok) return say(reply.error, true), null;
  say('Uploaded ' + reply.saved.join(', '));
  showFolder(state.folder);
  return reply.saved;
}

async function upload() {
  const saved = await uploadFiles($('upload-input').files);
  if (saved) for (const name of saved) state.picked.add(name);
  $('upload-input').value = '';
  showFolder(state.folder);
}

// --- Document ----------------------------------------------------------------------------
function selectedNumbers() {
  return state.document.objects.filter((o) => o.selected).map((o) => o.number);
}

function toggleSelection(number, alone) {
  const chosen = new Set(alone ? [] : selectedNumbers());
  chosen.has(number) ? chosen.delete(number) : chosen.add(number);
  act({ action: 'select', objects: [...chosen] });
}

// A number as the user would have typed it: the float noise of stored values rounded away.
function fmt(value) {
  return String(Number(Number(value).toPrecision(6)));
}

// A print's width in the document's unit, to a thousandth: a third of an inch reads 0.333, not
// 0.333333.
function printText(print) {
  if (!print) return '';
  const unit = documentUnit();
  const width = String(Number((print.width * unit.perInch).toFixed(3)));
  return ', ' + width + ' ' + unit.symbol + ' at ' + fmt(print.dpi) + ' dpi, ' + fmt(print.lpi) + ' lpi';
}

const kKinds = { AVXImage: '3D image', AVXComposition: 'Composite view', ABitmap: 'Picture' };

function kindOf(object) {
  return kKinds[object.class] || object.class;
}

function detailOf(object) {
  if (object.members) return kindOf(object) + ', ' + object.members.length + ' members';
  if (object.frames) return object.frames + ' frames' + printText(object.print);
  return kindOf(object);
}

// Lock keeps an object where it stands; Hide takes it off the page picture. Each is one undo step.
function flagButton(object, action, on, labels) {
  return el('button', { type: 'button', className: on ? 'flag on' : 'flag', data: { role: action },
                        onclick: (e) => { e.stopPropagation(); act({ action, object: object.number, on: !on }); } },
            labels[on ? 1 : 0]);
}

function showDocument(doc) {
  state.document = doc;
  const body = $('objects').tBodies[0];
  body.replaceChildren();
  for (const object of doc.objects || []) {
    const row = el('tr', { className: object.selected ? 'selected' : '', data: { number: object.number },
                           onclick: (e) => toggleSelection(object.number, !(e.ctrlKey || e.shiftKey || e.metaKey)) },
      el('td', {}, el('input', { type: 'checkbox', checked: object.selected,
                                 onclick: (e) => { e.stopPropagation(); toggleSelection(object.number, false); } })),
      el('td', {}, String(object.number)), el('td', {}, object.name || kindOf(object)),
      el('td', { className: 'muted' }, detailOf(object)),
      el('td', { className: 'flags' }, flagButton(object, 'lock', object.locked, ['Lock', 'Unlock']),
         flagButton(object, 'hide', object.hidden, ['Hide', 'Show'])));
    body.append(row);
  }
  $('undo').disabled = !doc.canUndo;
  $('redo').disabled = !doc.canRedo;
  showToolPage(doc.page);
  followPreview(doc.page);
  showLook();
  showPage();
}

// --- Tool pages, drawn with the dialog renderer's controls --------------------------------
function showToolPage(page) {
  const box = $('tool-page');
  box.hidden = !page;
  if (!page) return box.replaceChildren();
  box.replaceChildren(el('h3', {}, page.kind === 'image' ? '3D image' : 'Composite view'));
  if (page.kind === 'image') {
    for (const c of page.controls) box.append(pageControl(c));
  } else {
    const table = el('table', { className: 'rows' });
    page.rows.forEach((row, i) => table.append(el('tr', { className: i === page.selected ? 'selected' : '',
        onclick: (e) => { if (e.detail < 2) act({ action: 'page', do: 'row-select', row: i }); },
        ondblclick: () => act({ action: 'page', do: 'row-edit', row: i }) },
      el('td', {}, el('input', { type: 'checkbox', checked: row.checked,
        onclick: (e) => { e.stopPropagation(); act({ action: 'page', do: 'row-check', row: i, checked: e.target.checked }); } })),
      el('td', {}, row.name), el('td', {}, row.depth))));
    box.append(table, el('div', { className: 'row' },
      el('button', { type: 'button', disabled: !page.editEnabled, onclick: () => act({ action: 'page', do: 'edit' }) }, 'Edit…'),
      el('button', { type: 'button', disabled: !page.renderEnabled, onclick: () => act({ action: 'page', do: 'render' }) }, 'Render…')));
  }
}

function pageControl(c) {
  const send = (request) => act(Object.assign({ action: 'page', id: c.id }, request));
  if (c.kind === 'list' || c.entries)
    return el('label', {}, 'Frame ', el('select', { disabled: !c.enabled, data: { id: c.id },
      onchange: (e) => send({ do: 'select', index: e.target.selectedIndex }) },
      ...c.entries.map((t, i) => el('option', { selected: i === c.selection }, t))));
  if (c.kind === 'check')
    return el('label', {}, el('input', { type: 'checkbox', checked: c.checked, disabled: !c.enabled, data: { id: c.id },
      onchange: (e) => send({ do: 'check', checked: e.target.checked }) }), ' ' + c.text);
  if (c.kind === 'slider')
    return el('label', {}, 'Speed ', el('input', { type: 'range', min: c.lower, max: c.upper, value: c.position,
      disabled: !c.enabled, onchange: (e) => send({ do: 'slider', position: Number(e.target.value) }) }));
  return el('button', { type: 'button', disabled: !c.enabled, data: { id: c.id }, onclick: () => send({ do: 'click' }) },
            c.text || String(c.id));
}

// --- The module's questions --------------------------------------------------------------
function answer(value) {
  const id = state.questionId;
  call('/api/answer', { id, answer: value }).catch((e) => say(e.message, true));
  $('question').hidden = true;
}

function showQuestion(question) {
  const overlay = $('question');
  if (!question) { overlay.hidden = true; state.questionId = 0; return; }
  if (question.id === state.questionId && !overlay.hidden) return;
  state.questionId = question.id;
  const box = overlay.firstElementChild;
  box.replaceChildren();
  box.dataset.kind = question.kind;
  delete box.dataset.dialogId;
  const render = { message: renderMessage, dialog: renderDialog, file: renderFile, color: renderColor }[question.kind];
  render(box, question);
  overlay.hidden = false;
}

function renderMessage(box, q) {
  box.append(el('p', { className: 'text ' + q.icon }, q.text),
    el('div', { className: 'row buttons' }, ...q.buttons.map((b) =>
      el('button', { type: 'button', data: { button: b.id }, onclick: () => answer({ button: b.id }) }, b.label))));
}

// One renderer for every dialog: labels, group boxes, edits, check boxes, radio buttons,
// lists, up-down buttons and push buttons, in tab order. A button sends what the user changed,
// in order, and then its click, as one round of the dialog.
function renderDialog(box, q) {
  box.dataset.dialogId = q.dialogId;
  box.append(el('h3', {}, q.title));
  const form = el('div', { className: 'dialog' });
  let radioGroup = 0;
  let previous = '';
  const inputs = [];
  // A template that places its controls is drawn as it places them; one that does not flows.
  const placed = q.controls.length > 0 && q.controls.every((c) => c.rect);
  const send = (id) => {
    const actions = [];
    for (const { c, input } of inputs) {
      if (c.kind === 'edit' && input.value !== c.text) actions.push({ do: 'type', id: c.id, text: input.value });
      if (c.kind === 'list' && input.selectedIndex !== c.selection) actions.push({ do: 'select', id: c.id, index: input.selectedIndex });
      if ((c.kind === 'check' || (c.kind === 'radio' && input.checked)) && input.checked !== c.checked)
        actions.push({ do: 'click', id: c.id });
    }
    if (id !== undefined) actions.push({ do: 'click', id });
    answer({ actions });
  };
  for (const c of q.controls) {
    const data = { id: c.id };
    if (c.kind === 'radio' && (c.group || previous !== 'radio')) radioGroup++;
    let node;
    switch (c.kind) {
    case 'label': node = el('span', { className: 'label' }, c.text); break;
    case 'group': node = el('div', { className: 'group' }, c.text); break;
    case 'edit': {
      const input = el('input', { value: c.text, disabled: !c.enabled, readOnly: c.readOnly, data });
      inputs.push({ c, input });
      node = input;
      break;
    }
    case 'check': case 'radio': {
      const input = el('input', { type: c.kind === 'check' ? 'checkbox' : 'radio', name: 'radio' + radioGroup,
                                  checked: c.checked, disabled: !c.enabled, data });
      inputs.push({ c, input });
      node = el('label', {}, input, ' ' + c.text);
      break;
    }
    case 'list': {
      const input = el('select', { disabled: !c.enabled, data },
                       ...(c.entries || []).map((t, i) => el('option', { selected: i === c.selection }, t)));
      inputs.push({ c, input });
      node = input;
      break;
    }
    case 'spin': node = el('button', { type: 'button', className: 'spin', disabled: !c.enabled, data, onclick: () => send(c.id) }, '↕'); break;
    case 'button': node = el('button', { type: 'button', disabled: !c.enabled, data, onclick: () => send(c.id) }, c.text); break;
    default: node = el('span', { className: 'label' }, c.text);
    }
    previous = c.kind;
    // A label given more than a line's height is a note, and wraps within its box.
    const wraps = placed && c.kind === 'label' && c.rect[3] > 14;
    const holder = el('div', { className: 'control ' + c.kind + (wraps ? ' wrap' : '') }, node);
    if (placed) place(holder, c.rect);
    form.append(holder);
  }
  // A refused value is told under the fields; the field keeps what was typed, marked and focused.
  const refused = q.refusal && inputs.find(({ c }) => c.id === q.refusal.control);
  if (refused) {
    refused.input.classList.add('refused');
    setTimeout(() => { refused.input.focus(); if (refused.input.select) refused.input.select(); });
  }
  if (placed) {
    form.className = 'dialog placed';
    form.style.width = Math.max(...q.controls.map((c) => c.rect[0] + c.rect[2])) * kDialogUnit[0] + 'px';
    form.style.height = Math.max(...q.controls.map((c) => c.rect[1] + c.rect[3])) * kDialogUnit[1] + 'px';
  }
  box.append(form);
  if (q.refusal) box.append(el('p', { className: 'refusal error', role: 'alert', data: { role: 'refusal' } }, q.refusal.text));
}

// Screen pixels of one dialog unit across and down, as a dialog font of 8 points has them.
const kDialogUnit = [1.75, 1.75];

function place(node, rect) {
  node.style.left = rect[0] * kDialogUnit[0] + 'px';
  node.style.top = rect[1] * kDialogUnit[1] + 'px';
  node.style.width = rect[2] * kDialogUnit[0] + 'px';
  node.style.height = rect[3] * kDialogUnit[1] + 'px';
}

function renderFile(box, q) {
  const name = el('input', { value: (state.folder ? state.folder + '/' : '') + (q.initialName || ''), data: { role: 'path' } });
  const filters = q.filters.map((f) => f.description).join(', ');
  box.append(el('h3', {}, q.title || (q.open ? 'Open' : 'Save As')),
    el('p', { className: 'muted' }, 'A name in the workspace' + (filters ? ' (' + filters + ')' : '')),
    q.error ? el('p', { className: 'error' }, q.error) : '', name,
    el('div', { className: 'row buttons' },
      el('button', { type: 'button', data: { button: 'ok' }, onclick: () => answer({ path: name.value }) }, q.open ? 'Open' : 'Save'),
      el('button', { type: 'button', data: { button: 'cancel' }, onclick: () => answer(null) }, 'Cancel')));
}

function renderColor(box, q) {
  const input = el('input', { type: 'color', value: q.color });
  box.append(el('h3', {}, 'Colour'), input, el('div', { className: 'row buttons' },
    el('button', { type: 'button', onclick: () => answer({ color: input.value }) }, 'OK'),
    el('button', { type: 'button', onclick: () => answer(null) }, 'Cancel')));
}

// --- Looking -----------------------------------------------------------------------------
function lookTarget() {
  return state.document.objects.find((o) => o.selected && (o.frames || o.class === 'ABitmap' || o.members));
}

function showLook() {
  const target = lookTarget();
  $('look-empty').hidden = !!target;
  $('look').hidden = !target;
  const key = target ? JSON.stringify([target, state.generation]) : null;
  if (!target || key === state.look) return;
  state.look = key;
  const frames = target.frames || 1;
  const strip = $('frames');
  strip.replaceChildren(...Array.from({ length: target.members ? 0 : frames }, (_, i) =>
    el('img', { src: previewUrl(target.number, i, 96), title: 'Frame ' + (i + 1), alt: 'frame ' + (i + 1) })));
  // The frame chosen on the 3D image's page is the one shown.
  state.frame = target.currentFrame || 0;
  if (!target.members) {
    $('animation').src = previewUrl(target.number, state.frame, 384);
    $('animation').dataset.frame = state.frame;
  }
  // A picture has its one frame and no print; a composite shows its layers instead.
  $('frames-look').hidden = !!target.members;
  $('lens-look').hidden = !target.frames;
  if (target.frames) showLens();
  showLayers(target);
}

function previewUrl(number, frame, size, member) {
  return '/api/preview?object=' + number + '&frame=' + frame + '&size=' + size +
         (member === undefined ? '' : '&member=' + member) + '&v=' + state.generation;
}

function showLens() {
  const target = lookTarget();
  if (!target || !target.frames) return;
  const wanted = '/api/lens?object=' + target.number + '&angle=' + $('angle').value + '&size=384&v=' + state.generation;
  $('lens').dataset.wanted = wanted;
  $('lens').dataset.tries = '0';
  $('lens').src = wanted;
}

// The server drops a lens picture when a newer one is asked for (another tab, a slider) and
// refuses one while work runs: the one still wanted is asked for again a moment later.
$('lens').addEventListener('error', () => {
  const lens = $('lens'), wanted = lens.dataset.wanted, tries = Number(lens.dataset.tries || 0);
  if (!wanted || tries >= 20) return;
  lens.dataset.tries = String(tries + 1);
  setTimeout(() => { if (lens.dataset.wanted === wanted) lens.src = wanted + '&try=' + (tries + 1); }, 500);
});

function stopPlaying() {
  clearInterval(state.playing);
  state.playing = null;
  $('play').textContent = 'Play';
}

function startPlaying(framesPerSecond) {
  stopPlaying();
  $('play').textContent = 'Stop';
  const tick = () => {
    const target = lookTarget();
    if (!target || !target.frames) return;
    state.frame = (state.frame + 1) % target.frames;
    $('animation').src = previewUrl(target.number, state.frame, 384);
    $('animation').dataset.frame = state.frame;
  };
  state.playing = setInterval(tick, 1000 / framesPerSecond);
}

function play() {
  if (state.playing) stopPlaying();
  else startPlaying(Number($('fps').value));
}

// Start Preview on the 3D image's page plays the frames here at the page's speed (its slider
// counts tenths of a frame a second); Stop Preview stops them. The module has no clock of its
// own while serving: the page is the preview.
function followPreview(page) {
  const rate = page && page.kind === 'image' && page.previewing ? Math.max(0.1, page.rate) : 0;
  if (rate === state.previewRate) return;
  state.previewRate = rate;
  if (rate) startPlaying(rate);
  else stopPlaying();
}

// --- Jobs and the state loop ---------------------------------------------------------------
function showStatus() {
  const job = state.job, running = job && job.running;
  // A job that waits on a dialog is not working: it waits for the user.
  $('status').textContent = running
    ? (job.cancelling ? 'Cancelling: ' : state.question ? 'Waiting for your answer: ' : 'Working: ') + job.name
    : sending ? 'Working…' : 'Ready';
  $('status').dataset.state = running || sending ? 'busy' : 'ready';
}

function showJob(job, progress, question) {
  const running = job && job.running;
  showStatus();
  // Progress belongs to work under way: none is shown once the job ended or while the module
  // waits for the user.
  $('progress').hidden = !running || !!question;
  $('progress-text').textContent = running && progress ? progress.prefix + ' ' + progress.text : '';
  $('progress-bar').value = running && progress ? progress.percent : 0;
  if (job && !job.running && job.id !== state.lastJob) {
    state.lastJob = job.id;
    if (!job.ok) say(job.name + ': ' + job.error, true);
    else say(job.name + (job.cancelled ? ': cancelled' : ': done'));
    const download = job.result && (job.result.download || job.result.package);
    if (download)
      $('downloads').prepend(el('li', {}, el('a', { href: '/api/download?path=' + encodeURIComponent(download),
                                                     download: download.split('/').pop() }, download)));
    showFolder(state.folder);
  }
}

// The server answers at once whether anything changed, so that no waiting page holds one of its
// threads. The page asks again soon after a change or a request of its own, and ever less often
// while nothing happens.
const kSoonest = 50, kLatest = 400;
let askDelay = kSoonest, askNow = () => {};
function askSoon() { askDelay = kSoonest; askNow(); }

async function loop() {
  for (;; await new Promise((r) => { askNow = r; setTimeout(r, askDelay); })) {
    askDelay = Math.min(askDelay * 2, kLatest);
    try {
      const s = await call('/api/state?since=' + state.version);
      if (s.version !== state.version) {
        askDelay = kSoonest;
        state.generation = s.generation;
        state.job = s.job;
        state.question = s.question;
        showJob(s.job, s.progress, s.question);
        showDocument(s.document);
        showQuestion(s.question);
        jobEnded(s.job);
        // Only a state drawn whole counts as seen: one that failed half way is asked for again.
        state.version = s.version;
      }
    } catch (e) {
      $('status').textContent = 'Server unreachable: ' + e.message;
      askDelay = 1000;
    }
  }
}

// The ticked files are used once: a tool that took them leaves the list clear for the next.
function usePicked() {
  const picked = [...state.picked];
  state.picked.clear();
  for (const box of $('files').querySelectorAll('input[type=checkbox]')) box.checked = false;
  return picked;
}
$('open-doc').onclick = () => { const [path] = usePicked(); if (path) act({ action: 'open', path }); };
$('place').onclick = () => { const paths = usePicked(); if (paths.length) act({ action: 'place', paths }); };
$('upload').onclick = upload;
$('undo').onclick = () => act({ action: 'undo' });
$('redo').onclick = () => act({ action: 'redo' });
$('select-all').onclick = () => act({ action: 'select', objects: state.document.objects.map((o) => o.number) });
$('save-doc').onclick = () => act({ action: 'save', path: $('doc-name').value });
$('save-package').onclick = () => act({ action: 'save-package', folder: $('package-folder').value });
$('interlace').onclick = () => act({ action: 'interlace', output: $('print-name').value });
$('job').onclick = () => act({ action: 'job', output: $('job-name').value });
$('cancel').onclick = () => call('/api/cancel', { job: state.job && state.job.id }).catch((e) => say(e.message, true));
$('play').onclick = play;
$('fps').onchange = () => { if (state.playing && !state.previewRate) startPlaying(Number($('fps').value)); };
$('angle').oninput = showLens;
for (const button of document.querySelectorAll('[data-tool]'))
  button.onclick = () => act({ action: 'tool', name: button.dataset.tool });

// Keys: Esc and Enter answer the question on screen as its Cancel and its OK; elsewhere, away
// from text fields, Ctrl+Z undoes and Ctrl+Shift+Z (or Ctrl+Y) redoes.
function defaultButton(box, cancelling) {
  const wanted = cancelling ? ['[data-button="cancel"]', '[data-button="2"]', '[data-button="7"]', 'button[data-id="2"]']
                            : ['[data-button="ok"]', '[data-button="1"]', '[data-button="6"]', 'button[data-id="1"]'];
  for (const css of wanted) {
    const found = box.querySelector(css);
    if (found && !found.disabled) return found;
  }
  return null;
}

document.addEventListener('keydown', (event) => {
  const asking = !$('confirm').hidden ? $('confirm') : !$('question').hidden ? $('question') : null;
  if (asking) {
    if (event.key !== 'Escape' && event.key !== 'Enter') return;
    if (event.key === 'Enter' && event.target.tagName === 'BUTTON') return;
    const button = defaultButton(asking.firstElementChild, event.key === 'Escape');
    if (button) { event.preventDefault(); button.click(); }
    return;
  }
  if (['INPUT', 'SELECT', 'TEXTAREA'].includes(event.target.tagName)) return;
  const key = event.key.toLowerCase();
  if (!(event.ctrlKey || event.metaKey) || (key !== 'z' && key !== 'y')) return;
  event.preventDefault();
  const redoing = key === 'y' || event.shiftKey;
  if (redoing ? state.document.canRedo : state.document.canUndo) act({ action: redoing ? 'redo' : 'undo' });
});

showFolder('');
// The state is drawn by the studio's and the depth panel's scripts too, which run after this
// one: an answer that came before them would find them missing and never be drawn.
window.addEventListener('DOMContentLoaded', loop);
