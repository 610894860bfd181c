// The viewer page: a design file in, its picture on the canvas at the
// canvas's device pixels; the wheel zooms and dragging pans, each drawn
// again at screen resolution by the worker.
const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
const canvas = document.getElementById('picture');
const stage = document.getElementById('stage');
const fileInput = document.getElementById('file');
const widthInput = document.getElementById('width');
const heightInput = document.getElementById('height');
const backgroundSelect = document.getElementById('background');
const resetButton = document.getElementById('reset');
const downloadButton = document.getElementById('download');
const message = document.getElementById('message');
const summary = document.getElementById('summary');
const threadList = document.getElementById('threads');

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
  const options = { width, height, ...GROUNDS[backgroundSelect.value] };
  if (view !== null) {
    options.view = view;
  }
  const reply = await ask({ kind: 'render', options });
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
  document.body.dataset.state = 'drawn';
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
