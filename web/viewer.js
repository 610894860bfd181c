// The viewer page: a design file in, its picture on the canvas at the
// canvas's device pixels; the wheel zooms and dragging pans, each drawn
// again at screen resolution by the worker. The stitch player below it
// shows the design sewn up to a stitch: a slider over the stitch order,
// play and pause, steps by stitch and by colour block, and the keyboard.
const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
const canvas = document.getElementById('picture');
const stage = document.getElementById('stage');
const fileInput = document.getElementById('file');
const widthInput = document.getElementById('width');
const heightInput = document.getElementById('height');
const backgroundSelect = document.getElementById('background');
const lookSelect = document.getElementById('look');
const resetButton = document.getElementById('reset');
const downloadButton = document.getElementById('download');
const message = document.getElementById('message');
const summary = document.getElementById('summary');
const threadList = document.getElementById('threads');
const player = document.getElementById('player');
const playButton = document.getElementById('play');
const slider = document.getElementById('slider');
const position = document.getElementById('position');

const GROUNDS = {
  white: { background: '#ffffff' },
  dark: { background: '#202124' },
  none: { background: 'none' },
  linen: { fabric: 'linen' },
  twill: { fabric: 'twill' },
  felt: { fabric: 'felt' },
};

let requests = 0;
const waiting = new Map();
let fileName = null;
let view = null;       // the rectangle asked for; null: the design's own framing
let shown = null;      // { width, height, view } of the picture on the canvas
let rendering = false;
let renderAgain = false;
let info = null;       // what the worker told of the open design
let blocks = null;     // its colour blocks: the stitch records each ends before, its colour
let playing = false;
// The whole design plays in about this many drawings.
const PLAY_STEPS = 400;

worker.onmessage = ({ data }) => {
  const settle = waiting.get(data.id);
  waiting.delete(data.id);
  settle(data);
};

function ask(request, transfer = []) {
  const id = ++requests;
  return new Promise((resolve) => {
    waiting.set(id, resolve);
    worker.postMessage({ id, ...request }, transfer);
  });
}

function showError(text) {
  message.textContent = text;
  document.body.dataset.state = 'error';
}

// The picture's size: the size inputs when both are set, else the canvas's device pixels.
function pictureSize() {
  const width = Number.parseInt(widthInput.value, 10);
  const height = Number.parseInt(heightInput.value, 10);
  const sized = width > 0 && height > 0;
  document.body.classList.toggle('sized', sized);
  if (sized) {
    return [width, height];
  }
  const ratio = window.devicePixelRatio || 1;
  return [Math.max(1, Math.round(stage.clientWidth * ratio)), Math.max(1, Math.round(stage.clientHeight * ratio))];
}

// The view kept at the same scale and centre when the picture changes shape.
function viewFor(width, height) {
  if (view === null || shown === null || (shown.width === width && shown.height === height)) {
    return view;
  }
  const perPixel = (view[2] - view[0]) / shown.width;
  const centreX = (view[0] + view[2]) / 2;
  const centreY = (view[1] + view[3]) / 2;
  const halfWidth = (perPixel * width) / 2;
  const halfHeight = (perPixel * height) / 2;
  return [centreX - halfWidth, centreY - halfHeight, centreX + halfWidth, centreY + halfHeight];
}

async function render() {
  if (fileName === null) {
    return;
  }
  if (rendering) {
    renderAgain = true;
    return;
  }
  rendering = true;
  document.body.dataset.state = 'rendering';
  const [width, height] = pictureSize();
  view = viewFor(width, height);
  const options = { width, height, look: lookSelect.value, ...GROUNDS[backgroundSelect.value] };
  if (view !== null) {
    options.view = view;
  }
  // The whole design is drawn as it is; part of it, drawn on from the frame before.
  const end = Number(slider.value);
  const sewn = info !== null && end < info.records;
  const reply = await ask(sewn ? { kind: 'sew', options, end } : { kind: 'render', options });
  rendering = false;
  if (renderAgain) {
    renderAgain = false;
    render();
    return;
  }
  if (!reply.ok) {
    showError(reply.message);
    return;
  }
  const { picture } = reply;
  canvas.width = picture.width;
  canvas.height = picture.height;
  if (document.body.classList.contains('sized')) {
    const ratio = window.devicePixelRatio || 1;
    canvas.style.width = `${picture.width / ratio}px`;
    canvas.style.height = `${picture.height / ratio}px`;
  } else {
    canvas.style.width = '';
    canvas.style.height = '';
  }
  canvas.getContext('2d').putImageData(new ImageData(picture.data, picture.width, picture.height), 0, 0);
  shown = { width: picture.width, height: picture.height, view: picture.view };
  message.textContent = '';
  // For tests and for anyone scripting the page: what is shown, and how often it was drawn.
  document.body.dataset.view = JSON.stringify(picture.view);
  document.body.dataset.renders = String(Number(document.body.dataset.renders || 0) + 1);
  document.body.dataset.sewn = String(sewn ? end : info.records);
  document.body.dataset.state = 'drawn';
  if (playing) {
    requestAnimationFrame(playOn);
  }
}

// The colour block (from 0) that the stitch records up to `end` reach into.
function blockAt(end) {
  const index = blocks.findIndex((block) => end <= block.end);
  return index < 0 ? blocks.length - 1 : index;
}

function showPosition() {
  if (info === null) {
    return;
  }
  const end = Number(slider.value);
  const block = blockAt(end);
  const { colour } = blocks[block];
  const thread = info.threads[colour];
  const threadText = thread ? [thread.name, thread.code, thread.colour].filter((part) => part).join(' · ')
    : `colour ${colour + 1}`;
  position.textContent = `stitch ${end.toLocaleString()} of ${info.records.toLocaleString()} · ` +
    `block ${block + 1} of ${blocks.length} · ${threadText}`;
}

function sewTo(end) {
  slider.value = String(Math.max(0, Math.min(info.records, end)));
  showPosition();
  render();
}

function setPlaying(on) {
  playing = on && info !== null;
  playButton.textContent = playing ? 'Pause' : 'Play';
  if (playing) {
    if (Number(slider.value) >= info.records) {
      slider.value = '0';
    }
    playOn();
  }
}

function playOn() {
  if (!playing) {
    return;
  }
  const end = Number(slider.value) + Math.max(1, Math.ceil(info.records / PLAY_STEPS));
  if (end >= info.records) {
    setPlaying(false);
  }
  sewTo(end);
}

// The end of the colour block before the one `end` is in, or of the one it is in.
function blockEnd(end, forward) {
  const ends = blocks.map((block) => block.end);
  if (forward) {
    return ends.find((at) => at > end) ?? info.records;
  }
  return [...ends].reverse().find((at) => at < end) ?? 0;
}

function listThreads(info) {
  summary.textContent = `${info.format}, ${info.stitches.toLocaleString()} stitches, ` +
    `${info.colour_changes} colour change${info.colour_changes === 1 ? '' : 's'}`;
  threadList.replaceChildren(...info.threads.map((thread) => {
    const item = document.createElement('li');
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = thread.colour;
    const label = document.createElement('span');
    label.textContent = [thread.name, thread.code, thread.colour].filter((part) => part).join(' · ');
    item.append(swatch, label);
    return item;
  }));
  if (info.threads.every((thread) => thread.source === 'defaults')) {
    const item = document.createElement('li');
    item.textContent = 'The file names no threads: drawn in distinct colours.';
    threadList.replaceChildren(item);
  }
}

async function open(file) {
  document.body.dataset.state = 'rendering';
  const bytes = new Uint8Array(await file.arrayBuffer());
  const reply = await ask({ kind: 'open', bytes, fileName: file.name });
  if (!reply.ok) {
    fileName = null;
    shown = null;
    info = null;
    blocks = null;
    setPlaying(false);
    player.hidden = true;
    resetButton.disabled = true;
    downloadButton.disabled = true;
    summary.textContent = '';
    threadList.replaceChildren();
    canvas.width = 1;
    canvas.height = 1;
    showError(reply.message);
    return;
  }
  fileName = file.name;
  view = null;
  shown = null;
  resetButton.disabled = false;
  downloadButton.disabled = false;
  info = reply.info;
  blocks = reply.blocks;
  setPlaying(false);
  slider.max = String(info.records);
  slider.value = String(info.records);
  player.hidden = false;
  showPosition();
  listThreads(reply.info);
  render();
}

// Design units under a point of the canvas, given in CSS pixels from its corner.
function designPoint(x, y) {
  const [x0, y0, x1, y1] = shown.view;
  return [x0 + (x / canvas.clientWidth) * (x1 - x0), y0 + (y / canvas.clientHeight) * (y1 - y0)];
}

stage.addEventListener('wheel', (event) => {
  if (shown === null) {
    return;
  }
  event.preventDefault();
  const bounds = canvas.getBoundingClientRect();
  const [px, py] = designPoint(event.clientX - bounds.left, event.clientY - bounds.top);
  const factor = Math.exp(Math.max(-1, Math.min(1, event.deltaY * 0.002)));
  const [x0, y0, x1, y1] = shown.view;
  view = [px - (px - x0) * factor, py - (py - y0) * factor, px + (x1 - px) * factor, py + (y1 - py) * factor];
  shown = { ...shown, view };
  render();
}, { passive: false });

let drag = null;
stage.addEventListener('pointerdown', (event) => {
  if (shown === null || event.button !== 0) {
    return;
  }
  drag = { x: event.clientX, y: event.clientY, view: shown.view };
  stage.setPointerCapture(event.pointerId);
  stage.classList.add('dragging');
});
stage.addEventListener('pointermove', (event) => {
  if (drag === null) {
    return;
  }
  const [x0, y0, x1, y1] = drag.view;
  const dx = ((event.clientX - drag.x) / canvas.clientWidth) * (x1 - x0);
  const dy = ((event.clientY - drag.y) / canvas.clientHeight) * (y1 - y0);
  view = [x0 - dx, y0 - dy, x1 - dx, y1 - dy];
  shown = { ...shown, view };
  render();
});
for (const type of ['pointerup', 'pointercancel']) {
  stage.addEventListener(type, () => {
    drag = null;
    stage.classList.remove('dragging');
  });
}

stage.addEventListener('dragover', (event) => {
  event.preventDefault();
  stage.classList.add('over');
});
stage.addEventListener('dragleave', () => stage.classList.remove('over'));
stage.addEventListener('drop', (event) => {
  event.preventDefault();
  stage.classList.remove('over');
  const file = event.dataTransfer.files[0];
  if (file) {
    open(file);
  }
});

fileInput.addEventListener('change', () => {
  if (fileInput.files[0]) {
    open(fileInput.files[0]);
  }
});
for (const input of [widthInput, heightInput]) {
  input.addEventListener('change', () => {
    view = null;
    render();
  });
}
lookSelect.addEventListener('change', () => render());
backgroundSelect.addEventListener('change', () => {
  stage.style.backgroundImage = backgroundSelect.value === 'none' ? '' : 'none';
  render();
});
stage.style.backgroundImage = 'none';
resetButton.addEventListener('click', () => {
  view = null;
  shown = null;
  render();
});
downloadButton.addEventListener('click', () => {
  canvas.toBlob((blob) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = `${fileName.replace(/\.[^.]*$/, '')}.png`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }, 'image/png');
});
new ResizeObserver(() => {
  if (!document.body.classList.contains('sized')) {
    render();
  }
}).observe(stage);

slider.addEventListener('input', () => {
  setPlaying(false);
  showPosition();
  render();
});
playButton.addEventListener('click', () => setPlaying(!playing));
document.getElementById('step-back').addEventListener('click', () => {
  setPlaying(false);
  sewTo(Number(slider.value) - 1);
});
document.getElementById('step-on').addEventListener('click', () => {
  setPlaying(false);
  sewTo(Number(slider.value) + 1);
});
document.getElementById('block-back').addEventListener('click', () => {
  setPlaying(false);
  sewTo(blockEnd(Number(slider.value), false));
});
document.getElementById('block-on').addEventListener('click', () => {
  setPlaying(false);
  sewTo(blockEnd(Number(slider.value), true));
});
document.addEventListener('keydown', (event) => {
  const target = event.target;
  if (info === null || (target instanceof HTMLInputElement && target.type !== 'range') ||
    target instanceof HTMLSelectElement) {
    return;
  }
  const end = Number(slider.value);
  const keys = {
    ' ': () => setPlaying(!playing),
    ArrowLeft: () => sewTo(event.shiftKey ? blockEnd(end, false) : end - 1),
    ArrowRight: () => sewTo(event.shiftKey ? blockEnd(end, true) : end + 1),
    PageUp: () => sewTo(blockEnd(end, false)),
    PageDown: () => sewTo(blockEnd(end, true)),
    Home: () => sewTo(0),
    End: () => sewTo(info.records),
  };
  const action = keys[event.key];
  if (action) {
    event.preventDefault();
    if (event.key !== ' ') {
      setPlaying(false);
    }
    action();
  }
});
