// Views from one picture and its depth map: the designer picks both from the workspace, sets
// the near and far depths, watches preview-sized views play side to side, and makes the
// package. The views are the server's: this page only asks for them and plays them.
'use strict';

const depth = { timer: null, urls: [], key: '', waiting: null };
const kPictureFile = /\.(png|jpe?g|tiff?)$/i;
// The views a preview plays, spread from the leftmost to the rightmost.
const kPreviewViews = 6;

function depthSettings() {
  return { picture: $('depth-picture').value, map: $('depth-map').value,
           near: $('depth-near').value, far: $('depth-far').value, views: $('depth-views').value,
           smooth: $('depth-smooth').value, black: $('depth-black').checked ? '1' : '0' };
}

// The pictures of the folder the workspace shows, both lists keeping what they had chosen.
async function listDepthFiles() {
  const reply = await call('/api/files?folder=' + encodeURIComponent(state.folder)).catch(() => ({ entries: [] }));
  const names = reply.entries.filter((e) => !e.folder && kPictureFile.test(e.name)).map((e) => e.name);
  for (const id of ['depth-picture', 'depth-map']) {
    const list = $(id), chosen = list.value;
    // Rebuilt only when the files changed: a list rebuilt as it opens (it is listed again on
    // focus) would drop the option the designer is about to pick.
    const listed = [...list.options].slice(1).map((option) => option.value);
    if (listed.length === names.length && listed.every((name, i) => name === names[i])) continue;
    list.replaceChildren(el('option', { value: '' }, '(choose)'),
                         ...names.map((name) => el('option', { value: name, selected: name === chosen }, name)));
  }
}

function stopDepthWiggle() {
  clearInterval(depth.timer);
  depth.timer = null;
}

function showDepthReason(text) {
  $('depth-reason').textContent = text;
  $('depth-wiggle').hidden = !!text;
  if (text) stopDepthWiggle();
}

// Asks for the views of the settings as they are now; an answer to older settings is dropped.
async function previewDepth() {
  const settings = depthSettings();
  if (!settings.picture || !settings.map) return showDepthReason('');
  const key = new URLSearchParams(settings).toString();
  if (key === depth.key) return;
  depth.key = key;
  const views = Math.max(1, Math.round(Number(settings.views)) || 1);
  const shown = Math.min(views, kPreviewViews);
  const chosen = Array.from({ length: shown }, (_, i) => shown > 1 ? Math.round(i * (views - 1) / (shown - 1)) : 0);
  const urls = [];
  for (const view of chosen) {
    const response = await fetch('/api/depth-view?' + key + '&size=320&view=' + view);
    if (key !== depth.key) return urls.forEach((u) => URL.revokeObjectURL(u));
    if (!response.ok) {
      urls.forEach((u) => URL.revokeObjectURL(u));
      return showDepthReason((await response.json().catch(() => ({}))).error || response.statusText);
    }
    urls.push(URL.createObjectURL(await response.blob()));
  }
  showDepthReason('');
  stopDepthWiggle();
  for (const old of depth.urls) URL.revokeObjectURL(old);
  depth.urls = urls;
  const picture = $('depth-wiggle');
  picture.dataset.key = key;
  // Back and forth: 0 1 2 ... n-1 n-2 ... 1.
  const order = urls.map((_, i) => i).concat(urls.map((_, i) => i).slice(1, -1).reverse());
  let step = 0;
  const show = () => {
    const shownView = order[step++ % order.length];
    picture.src = urls[shownView];
    picture.dataset.view = chosen[shownView];
  };
  show();
  if (urls.length > 1) depth.timer = setInterval(show, 120);
}

// Typing asks for new views once the hand rests.
function depthChanged() {
  clearTimeout(depth.waiting);
  depth.waiting = setTimeout(previewDepth, 250);
}

for (const id of ['depth-picture', 'depth-map', 'depth-near', 'depth-far', 'depth-views', 'depth-smooth', 'depth-black'])
  $(id).addEventListener(id.endsWith('picture') || id.endsWith('map') || id.endsWith('black') ? 'change' : 'input', depthChanged);
for (const id of ['depth-picture', 'depth-map']) $(id).addEventListener('focus', listDepthFiles);

$('depth-make').onclick = () => {
  const settings = depthSettings();
  const number = (text) => (text.trim() === '' ? text : Number(text));
  act({ action: 'depth-views', picture: settings.picture, map: settings.map, near: number(settings.near),
        far: number(settings.far), views: number(settings.views), smooth: number(settings.smooth),
        black: settings.black === '1', name: $('depth-name').value, folder: $('depth-folder').value });
};

listDepthFiles();
