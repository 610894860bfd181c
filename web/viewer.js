// The viewer page: a design file in, its picture on the canvas at the
// canvas's device pixels; the wheel and the keys zoom, dragging and the keys
// pan, each drawn again at screen resolution by the worker. Beside it, the
// reader's warnings, the design's size and its colour blocks in sewing order.
// The stitch player below it shows the design sewn up to a stitch: a slider
// over the stitch order, play and pause, steps by stitch and by colour block.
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
const warningList = document.getElementById('warnings');
const designSection = document.getElementById('design');
const summary = document.getElementById('summary');
const sizeText = document.getElementById('size');
const blockList = document.getElementById('blocks');
const noThreads = document.getElementById('no-threads');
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
let whole = null;      // { width, height, view } of the design's own framing, drawn last
let rendering = false;
let renderAgain = false;
let info = null;       // what the worker told of the open design
let blocks = null;     // its colour blocks: the stitch records each ends before, its colour
let playing = false;
// The whole design plays in about this many drawings.
const PLAY_STEPS = 400;
// The thread width drawn (the command's default), design units, and how many
// threads the narrower side of the view spans at least.
const THREAD_WIDTH = 5;
const CLOSEST_THREADS = 4;
// A zoom key scales the view by this; an arrow key moves it by this part of its width or height.
const ZOOM_STEP = 1.25;
const PAN_STEP = 0.1;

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

// Design units a pixel of the design's own framing at width x height: as drawn
// last at that size, else scaled from it as the design's fit to the shape.
function wholeUnitsPerPixel(width, height) {
  const perPixel = (whole.view[2] - whole.view[0]) / whole.width;
  if (whole.width === width && whole.height === height) {
    return perPixel;
  }
  const [x0, y0, x1, y1] = info.extent;
  const fit = (w, h) => Math.max(Math.max(x1 - x0, 1) / w, Math.max(y1 - y0, 1) / h);
  return (perPixel * fit(width, height)) / fit(whole.width, whole.height);
}

// A view held to the design for a picture of width x height: null (the
// design's own framing) once it would show as much as that, else its centre
// kept over the design so that panning never loses it.
function heldView(candidate, width, height) {
  const [x0, y0, x1, y1] = candidate;
  if ((x1 - x0) / width >= wholeUnitsPerPixel(width, height) * (1 - 1e-9)) {
    return null;
  }
  const [left, top, right, bottom] = info.extent;
  const centreX = Math.max(left, Math.min(right, (x0 + x1) / 2));
  const centreY = Math.max(top, Math.min(bottom, (y0 + y1) / 2));
  const halfWidth = (x1 - x0) / 2;
  const halfHeight = (y1 - y0) / 2;
  return [centreX - halfWidth, centreY - halfHeight, centreX + halfWidth, centreY + halfHeight];
}

// Shows another view, or the design's own framing for null.
function showView(next) {
  if (next === null && view === null) {
    return;
  }
  view = next;
  shown = { ...shown, view: next ?? whole.view };
  render();
}

// The view scaled by `factor` (below 1: closer) about the design point (x, y),
// no closer than CLOSEST_THREADS threads across its narrower side.
function zoomView(factor, x, y) {
  const [x0, y0, x1, y1] = shown.view;
  const closest = (CLOSEST_THREADS * THREAD_WIDTH) / Math.min(x1 - x0, y1 - y0);
  const scale = Math.max(factor, Math.min(1, closest));
  showView(heldView([x - (x - x0) * scale, y - (y - y0) * scale, x + (x1 - x) * scale, y + (y1 - y) * scale],
    shown.width, shown.height));
}

function panView(dx, dy) {
  const [x0, y0, x1, y1] = shown.view;
  showView(heldView([x0 + dx, y0 + dy, x1 + dx, y1 + dy], shown.width, shown.height));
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
  return heldView([centreX - halfWidth, centreY - halfHeight, centreX + halfWidth, centreY + halfHeight], width, height);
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
  const options = { width, height, threadWidth: THREAD_WIDTH, look: lookSelect.value, ...GROUNDS[backgroundSelect.value] };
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
  if (!('view' in options)) {
    whole = shown;
  }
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

function threadText(colour) {
  const thread = info.threads[colour];
  return thread ? [thread.name, thread.code, thread.colour].filter((part) => part).join(' · ') : `colour ${colour + 1}`;
}

function showPosition() {
  if (info === null) {
    return;
  }
  const end = Number(slider.value);
  const block = blockAt(end);
  position.textContent = `stitch ${end.toLocaleString()} of ${info.records.toLocaleString()} · ` +
    `block ${block + 1} of ${blocks.length} · ${threadText(blocks[block].colour)}`;
  for (const [index, item] of [...blockList.children].entries()) {
    if (index === block) {
      item.setAttribute('aria-current', 'step');
    } else {
      item.removeAttribute('aria-current');
    }
  }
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

function span(className, text) {
  const element = document.createElement('span');
  element.className = className;
  element.textContent = text;
  return element;
}

function plural(count, one, many) {
  return `${count.toLocaleString()} ${count === 1 ? one : many}`;
}

// The reader's warnings, the design's size and its colour blocks in sewing order.
function describe(info) {
  warningList.replaceChildren(...info.warnings.map((warning) => {
    const item = document.createElement('li');
    item.textContent = `Warning: ${warning}`;
    return item;
  }));
  summary.textContent = `${info.format}, ${plural(info.stitches, 'stitch', 'stitches')}, ` +
    plural(info.colour_changes, 'colour change', 'colour changes');
  if (info.width_mm === null) {
    sizeText.textContent = `${info.width.toLocaleString()} × ${info.height.toLocaleString()} design units ` +
      '(the format gives no millimetres)';
  } else {
    const inches = (mm) => (mm / 25.4).toFixed(2);
    sizeText.textContent = `${info.width_mm.toFixed(1)} × ${info.height_mm.toFixed(1)} mm · ` +
      `${inches(info.width_mm)} × ${inches(info.height_mm)} in`;
  }
  blockList.replaceChildren(...info.blocks.map((block, index) => {
    const item = document.createElement('li');
    const thread = info.threads[block.thread];
    const swatch = span('swatch', '');
    swatch.style.background = thread?.colour ?? 'transparent';
    const name = thread ? [thread.name, thread.code].filter((part) => part).join(' ') || thread.colour
      : `colour ${block.thread + 1}`;
    const label = span('thread', name);
    label.title = threadText(block.thread);
    item.append(span('number', `${index + 1}.`), swatch, label, span('count', plural(block.stitches, 'stitch', 'stitches')));
    return item;
  }));
  noThreads.hidden = !info.threads.every((thread) => thread.source === 'defaults');
  designSection.hidden = false;
}

async function open(file) {
  document.body.dataset.state = 'rendering';
  const bytes = new Uint8Array(await file.arrayBuffer());
  const reply = await ask({ kind: 'open', bytes, fileName: file.name });
  if (!reply.ok) {
    fileName = null;
    shown = null;
    whole = null;
    info = null;
    blocks = null;
    setPlaying(false);
    player.hidden = true;
    resetButton.disabled = true;
    downloadButton.disabled = true;
    designSection.hidden = true;
    warningList.replaceChildren();
    canvas.width = 1;
    canvas.height = 1;
    showError(reply.message);
    return;
  }
  fileName = file.name;
  view = null;
  shown = null;
  whole = null;
  resetButton.disabled = false;
  downloadButton.disabled = false;
  info = reply.info;
  blocks = reply.blocks;
  setPlaying(false);
  slider.max = String(info.records);
  slider.value = String(info.records);
  player.hidden = false;
  describe(info);
  showPosition();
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
  zoomView(Math.exp(Math.max(-1, Math.min(1, event.deltaY * 0.002))), px, py);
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
  showView(heldView([x0 - dx, y0 - dy, x1 - dx, y1 - dy], shown.width, shown.height));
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
// Keys for the view and the player, except where they type or choose, space
// on a button (which presses it), and never with Ctrl, Alt or Meta (the
// browser's own zoom and shortcuts). On the slider the arrows step stitches
// as a slider's do; elsewhere they pan.
function ownsKey(target, key) {
  return (target instanceof HTMLInputElement && target.type !== 'range') || target instanceof HTMLSelectElement ||
    target instanceof HTMLTextAreaElement || (target instanceof HTMLElement && target.isContentEditable) ||
    (key === ' ' && target instanceof HTMLButtonElement);
}

document.addEventListener('keydown', (event) => {
  if (info === null || shown === null || event.ctrlKey || event.altKey || event.metaKey || ownsKey(event.target, event.key)) {
    return;
  }
  const end = Number(slider.value);
  const [x0, y0, x1, y1] = shown.view;
  const pan = PAN_STEP * (event.shiftKey ? 4 : 1);
  const centre = [(x0 + x1) / 2, (y0 + y1) / 2];
  const viewKeys = {
    '+': () => zoomView(1 / ZOOM_STEP, ...centre),
    '=': () => zoomView(1 / ZOOM_STEP, ...centre),
    '-': () => zoomView(ZOOM_STEP, ...centre),
    '_': () => zoomView(ZOOM_STEP, ...centre),
    0: () => showView(null),
    ArrowLeft: () => panView(-pan * (x1 - x0), 0),
    ArrowRight: () => panView(pan * (x1 - x0), 0),
    ArrowUp: () => panView(0, -pan * (y1 - y0)),
    ArrowDown: () => panView(0, pan * (y1 - y0)),
  };
  const playerKeys = {
    ' ': () => setPlaying(!playing),
    ',': () => sewTo(end - 1),
    '.': () => sewTo(end + 1),
    PageUp: () => sewTo(blockEnd(end, false)),
    PageDown: () => sewTo(blockEnd(end, true)),
    Home: () => sewTo(0),
    End: () => sewTo(info.records),
  };
  if (event.target === slider) {
    playerKeys.ArrowLeft = () => sewTo(event.shiftKey ? blockEnd(end, false) : end - 1);
    playerKeys.ArrowRight = () => sewTo(event.shiftKey ? blockEnd(end, true) : end + 1);
    playerKeys.ArrowDown = playerKeys.ArrowLeft;
    playerKeys.ArrowUp = playerKeys.ArrowRight;
  }
  const action = playerKeys[event.key] ?? viewKeys[event.key];
  if (!action) {
    return;
  }
  event.preventDefault();
  if (event.key in playerKeys && event.key !== ' ') {
    setPlaying(false);
  }
  action();
});
