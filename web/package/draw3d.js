// draw3d for JavaScript: machine-embroidery designs painted as shaded thread,
// through the library compiled to WebAssembly. Works in browsers, workers and
// Node 20 or later.
//
//     import { load } from 'draw3d';
//     const d3 = await load();
//     const info = d3.info(bytes, 'star.dst');   // info.width_mm, info.threads, info.blocks, ...
//     const picture = d3.render(bytes, 'star.dst', { width: 640, height: 480 });
import createDraw3dModule from './draw3d-wasm.mjs';

const KIND_INT = 0;
const KIND_DOUBLE = 1;
const KIND_UNSIGNED = 2;
const KIND_POINTER = 3;

const ENTRIES = { build: 0, cdc: 1 };
const LOOKS = { exact: 0, realistic: 1 };
const FABRICS = { none: 0, linen: 1, twill: 2, felt: 3 };
const COLOR_AUTO = 0xffffffff;
const MARGIN_AUTO = -1;
const LIGHT_NONE = -1000;
const SUPERSAMPLE_AUTO = 0;
const WHOLE_DESIGN = -1;

let instance = null;

// Node has no fetch of file URLs: the module's bytes are read from beside this file.
async function nodeWasmBinary() {
  if (typeof process === 'undefined' || !process.versions || !process.versions.node) {
    return undefined;
  }
  const { readFile } = await import('node:fs/promises');
  return readFile(new URL('./draw3d-wasm.wasm', import.meta.url));
}

/**
 * Instantiates the module once; later calls give the same object.
 * moduleOptions go to the emscripten module (wasmBinary, locateFile, ...).
 */
export function load(moduleOptions = {}) {
  if (instance === null) {
    instance = (async () => {
      const options = { ...moduleOptions };
      if (options.wasmBinary === undefined && options.locateFile === undefined) {
        const binary = await nodeWasmBinary();
        if (binary !== undefined) {
          options.wasmBinary = binary;
        }
      }
      return new Draw3d(await createDraw3dModule(options));
    })();
    instance.catch(() => { instance = null; });
  }
  return instance;
}

function camelCase(name) {
  return name.replace(/_([a-z0-9])/g, (_, letter) => letter.toUpperCase());
}

function colourNumber(value, what) {
  if (typeof value === 'number' && Number.isInteger(value) && value >= 0 && value <= 0xffffff) {
    return { rgb: value, alpha: 255 };
  }
  if (typeof value === 'string') {
    let hex = value.trim().toLowerCase();
    if (/^#[0-9a-f]{3}$/.test(hex)) {
      hex = '#' + hex[1] + hex[1] + hex[2] + hex[2] + hex[3] + hex[3];
    }
    if (/^#[0-9a-f]{6}([0-9a-f]{2})?$/.test(hex)) {
      return { rgb: parseInt(hex.slice(1, 7), 16), alpha: hex.length === 9 ? parseInt(hex.slice(7), 16) : 255 };
    }
  }
  throw new Error(`${what}: not a colour: ${String(value)} (use #rrggbb)`);
}

function choice(table, value, what) {
  if (typeof value === 'number' && Object.values(table).includes(value)) {
    return value;
  }
  if (typeof value === 'string' && Object.hasOwn(table, value)) {
    return table[value];
  }
  throw new Error(`${what}: one of ${Object.keys(table).join(', ')}, not ${String(value)}`);
}

class Draw3d {
  constructor(module) {
    this.module = module;
    this.version = module.UTF8ToString(module._draw3d_version());
    this.fields = new Map();
    const out = module._malloc(12);
    try {
      for (let index = 0; module._draw3d_option_field(index, out, out + 4, out + 8) === 0; ++index) {
        const name = module.UTF8ToString(module.HEAPU32[out >> 2]);
        this.fields.set(camelCase(name), { offset: module.HEAP32[(out + 4) >> 2], kind: module.HEAP32[(out + 8) >> 2] });
      }
    } finally {
      module._free(out);
    }
    this.optionsSize = module._draw3d_options_size();
  }

  /**
   * The design's facts as data: the object of one line of `draw3d info --json`
   * (file, format, width_mm, height_mm, extent, the counts, threads, blocks in
   * sewing order, warnings; see docs/design-info.schema.json). The options'
   * jumpsPerTrim and jumpsAsSequins read the stitches as the command's do.
   * Throws on a bad file.
   */
  info(bytes, fileName = '', options = {}) {
    return this.#withDesign(bytes, fileName, (design) => this.#withOptions(options, (optionsPointer) => {
      const m = this.module;
      const lengthOut = m._malloc(4);
      let text = 0;
      try {
        this.#check(m._draw3d_info_json(design, optionsPointer, 0, 0, lengthOut));
        const length = m.HEAPU32[lengthOut >> 2];
        text = m._malloc(length + 1);
        if (text === 0) {
          throw new Error(m.UTF8ToString(m._draw3d_error_text(7)));
        }
        this.#check(m._draw3d_info_json(design, optionsPointer, text, length + 1, lengthOut));
        return JSON.parse(m.UTF8ToString(text, length));
      } finally {
        m._free(text);
        m._free(lengthOut);
      }
    }));
  }

  /**
   * The colour blocks in sewing order: [{ end, colour }], the stitch records
   * each ends before (the last with the design) and its colour index, as the
   * stitch player steps by block.
   */
  colourBlockEnds(bytes, fileName = '') {
    return this.#withDesign(bytes, fileName, (design) => {
      const m = this.module;
      const blocks = [];
      const place = m._malloc(8);
      try {
        for (let b = 0; m._draw3d_colour_block(design, b, place, place + 4) === 0; ++b) {
          blocks.push({ end: m.HEAPU32[place >> 2], colour: m.HEAP32[(place + 4) >> 2] });
        }
      } finally {
        m._free(place);
      }
      return blocks;
    });
  }

  /**
   * The picture of the design: { width, height, data, view } with data the
   * RGBA bytes, row 0 at the top, as `draw3d render FILE --size WxH` makes
   * it, and view the rectangle of the design it shows, design units.
   * Without a height the picture's height follows the design (--width);
   * without either, `pixelsPerMm` (--scale) or 1024 pixels on the longer side.
   */
  render(bytes, fileName = '', settings = {}) {
    const { width, height, pixelsPerMm, ...options } = settings;
    return this.#withDesign(bytes, fileName, (design) => this.#withOptions(options, (optionsPointer) => {
      const m = this.module;
      let size = [width, height];
      if (width === undefined || height === undefined) {
        if (height !== undefined) {
          throw new Error('a height needs a width');
        }
        // The command's own picture of that width or scale shows the view
        // it was framed with, which a picture of the same size framed anew
        // would not.
        const frame = this.#pictureSize(design, optionsPointer, width ?? 0, pixelsPerMm ?? 0);
        size = [frame.width, frame.height];
        this.#set(optionsPointer, 'hasView', 1);
        ['viewX0', 'viewY0', 'viewX1', 'viewY1'].forEach((field, i) => this.#set(optionsPointer, field, frame.view[i]));
      }
      const [w, h] = size;
      if (!Number.isInteger(w) || !Number.isInteger(h) || w < 1 || h < 1) {
        throw new Error(`a picture of ${w} x ${h} pixels: width and height are whole numbers of 1 or more`);
      }
      const bytesNeeded = w * h * 4;
      const pixels = m._malloc(Math.max(bytesNeeded, 32));  // also holds the view afterwards
      if (pixels === 0) {
        throw new Error(m.UTF8ToString(m._draw3d_error_text(7)));
      }
      try {
        this.#check(m._draw3d_render(design, optionsPointer, w, h, pixels, w * 4));
        const data = new Uint8ClampedArray(bytesNeeded);
        data.set(m.HEAPU8.subarray(pixels, pixels + bytesNeeded));
        this.#check(m._draw3d_view(design, optionsPointer, w, h, pixels));
        const view = Array.from(m.HEAPF64.subarray(pixels >> 3, (pixels >> 3) + 4));
        return { width: w, height: h, data, view };
      } finally {
        m._free(pixels);
      }
    }));
  }

  /**
   * The design as it is sewn, frame after frame: picture(end) gives the
   * picture of render(..., { untilStitch: end }) with the same settings,
   * drawn on from the frame before (an end below it from the nearest place
   * the module keeps to go back to). close() releases it.
   */
  sewing(bytes, fileName = '', settings = {}) {
    return new Sewing(this, bytes, fileName, settings);
  }

  /** count pictures of the design as it is sewn, spread evenly over its stitches, the last the whole design. */
  *frames(bytes, fileName = '', settings = {}) {
    const { count, ...rest } = settings;
    if (!Number.isInteger(count) || count < 1) {
      throw new Error(`count: a whole number of frames, 1 or more, not ${String(count)}`);
    }
    const sewing = this.sewing(bytes, fileName, rest);
    try {
      for (let i = 1; i <= count; ++i) {
        yield sewing.picture(Math.floor((sewing.stitches * i) / count));
      }
    } finally {
      sewing.close();
    }
  }

  // What Sewing needs of the module's plumbing.
  readDesign(bytes, fileName) {
    return this.#readDesign(bytes, fileName);
  }

  withOptions(options, use) {
    return this.#withOptions(options, use);
  }

  pictureSize(design, optionsPointer, width, pixelsPerMm) {
    return this.#pictureSize(design, optionsPointer, width, pixelsPerMm);
  }

  set(pointer, name, value) {
    this.#set(pointer, name, value);
  }

  check(code) {
    this.#check(code);
  }

  #pictureSize(design, optionsPointer, width, pixelsPerMm) {
    const m = this.module;
    const out = m._malloc(8 + 32);
    try {
      this.#check(m._draw3d_picture_size(design, optionsPointer, width, pixelsPerMm, out, out + 4, out + 8));
      return {
        width: m.HEAP32[out >> 2],
        height: m.HEAP32[(out + 4) >> 2],
        view: Array.from(m.HEAPF64.subarray((out + 8) >> 3, ((out + 8) >> 3) + 4)),
      };
    } finally {
      m._free(out);
    }
  }

  #check(code) {
    if (code !== 0) {
      throw new Error(this.module.UTF8ToString(this.module._draw3d_error_text(code)));
    }
  }

  // A design of the module from a file's bytes; the caller frees it.
  #readDesign(bytes, fileName) {
    const m = this.module;
    const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    const name = String(fileName);
    const nameLength = m.lengthBytesUTF8(name) + 1;
    const messageSize = 1024;
    const block = m._malloc(Math.max(data.length, 1) + nameLength + messageSize + 4);
    if (block === 0) {
      throw new Error(m.UTF8ToString(m._draw3d_error_text(7)));
    }
    const namePointer = block + Math.max(data.length, 1);
    const message = namePointer + nameLength;
    const designOut = (message + messageSize + 3) & ~3;
    try {
      m.HEAPU8.set(data, block);
      m.stringToUTF8(name, namePointer, nameLength);
      const code = m._draw3d_read(block, data.length, namePointer, designOut, message, messageSize);
      const design = m.HEAPU32[designOut >> 2];
      if (code !== 0) {
        throw new Error(m.UTF8ToString(message));
      }
      return design;
    } finally {
      m._free(block);
    }
  }

  #withDesign(bytes, fileName, use) {
    const design = this.#readDesign(bytes, fileName);
    try {
      return use(design);
    } finally {
      this.module._draw3d_free(design);
    }
  }

  #withOptions(options, use) {
    const m = this.module;
    const pointer = m._malloc(this.optionsSize);
    let palette = 0;
    try {
      m._draw3d_default_options_size(pointer, this.optionsSize);
      palette = this.#fill(pointer, options);
      return use(pointer);
    } finally {
      m._free(palette);
      m._free(pointer);
    }
  }

  #set(pointer, name, value) {
    const field = this.fields.get(name);
    const m = this.module;
    const at = pointer + field.offset;
    if (field.kind === KIND_DOUBLE) {
      if (typeof value !== 'number' || !Number.isFinite(value)) {
        throw new Error(`${name}: not a number: ${String(value)}`);
      }
      m.HEAPF64[at >> 3] = value;
    } else if (field.kind === KIND_INT || field.kind === KIND_UNSIGNED || field.kind === KIND_POINTER) {
      const number = typeof value === 'boolean' ? Number(value) : value;
      if (typeof number !== 'number' || !Number.isInteger(number)) {
        throw new Error(`${name}: not a whole number: ${String(value)}`);
      }
      if (field.kind === KIND_INT) {
        m.HEAP32[at >> 2] = number;
      } else {
        m.HEAPU32[at >> 2] = number >>> 0;
      }
    }
  }

  // Fills the options from their JavaScript names; returns the palette's block (0 for none).
  #fill(pointer, options) {
    let palette = 0;
    for (const [name, value] of Object.entries(options)) {
      if (value === undefined) {
        continue;
      }
      switch (name) {
        case 'view':
          if (!Array.isArray(value) || value.length !== 4) {
            throw new Error('view: [x0, y0, x1, y1] in design units');
          }
          this.#set(pointer, 'hasView', 1);
          ['viewX0', 'viewY0', 'viewX1', 'viewY1'].forEach((field, i) => this.#set(pointer, field, value[i]));
          break;
        case 'background':
          if (value === 'none' || value === 'transparent') {
            this.#set(pointer, 'transparent', 1);
          } else {
            const { rgb, alpha } = colourNumber(value, name);
            this.#set(pointer, 'background', rgb);
            this.#set(pointer, 'backgroundOpacity', Math.round(alpha) / 255);
          }
          break;
        case 'palette': {
          if (!Array.isArray(value)) {
            throw new Error('palette: a list of colours');
          }
          const colours = value.map((colour) => colourNumber(colour, name).rgb);
          if (colours.length > 0) {
            palette = this.module._malloc(colours.length * 4);
            this.module.HEAPU32.set(colours, palette >> 2);
          }
          this.#set(pointer, 'palette', palette);
          this.#set(pointer, 'paletteCount', colours.length);
          break;
        }
        case 'maskColor':
        case 'ghostColor':
          this.#set(pointer, name, value === 'auto' ? COLOR_AUTO : colourNumber(value, name).rgb);
          break;
        case 'fabricColor':
          this.#set(pointer, 'hasFabricColor', 1);
          this.#set(pointer, name, colourNumber(value, name).rgb);
          break;
        case 'seed':
          this.#set(pointer, 'hasSeed', 1);
          this.#set(pointer, 'seed', value);
          break;
        case 'entry':
          this.#set(pointer, name, choice(ENTRIES, value, name));
          break;
        case 'look':
          this.#set(pointer, name, choice(LOOKS, value, name));
          break;
        case 'fabric':
          this.#set(pointer, name, choice(FABRICS, value, name));
          break;
        case 'supersample':
          this.#set(pointer, name, value === 'auto' ? SUPERSAMPLE_AUTO : value);
          break;
        case 'margin':
          this.#set(pointer, name, value === 'auto' ? MARGIN_AUTO : value);
          break;
        case 'untilStitch':
        case 'untilBlock':
          this.#set(pointer, name, value === 'all' ? WHOLE_DESIGN : value);
          break;
        case 'light':
          this.#set(pointer, name, value === 'none' ? LIGHT_NONE : value);
          break;
        default:
          if (!this.fields.has(name) || name === 'structSize' || name === 'paletteCount') {
            throw new Error(`unknown option: ${name}`);
          }
          this.#set(pointer, name, value);
      }
    }
    return palette;
  }
}

// A design read once and a sequence of the module drawing it frame after
// frame at one size and view.
class Sewing {
  constructor(d3, bytes, fileName, settings) {
    const { width, height, pixelsPerMm, untilStitch, untilBlock, ...options } = settings;
    if (untilStitch !== undefined || untilBlock !== undefined) {
      throw new Error('a sewing spreads its own frames: no untilStitch or untilBlock');
    }
    this.d3 = d3;
    this.design = d3.readDesign(bytes, fileName);
    this.sequence = 0;
    try {
      this.stitches = d3.module._draw3d_stitch_count(this.design);
      this.options = options;
      // The size and view, fixed for every frame.
      d3.withOptions(options, (pointer) => {
        let size = [width, height];
        if (width === undefined || height === undefined) {
          if (height !== undefined) {
            throw new Error('a height needs a width');
          }
          const frame = d3.pictureSize(this.design, pointer, width ?? 0, pixelsPerMm ?? 0);
          size = [frame.width, frame.height];
          this.options = { ...options, view: frame.view };
        }
        [this.width, this.height] = size;
      });
      if (!Number.isInteger(this.width) || !Number.isInteger(this.height) || this.width < 1 || this.height < 1) {
        throw new Error(`a picture of ${this.width} x ${this.height} pixels: width and height are whole numbers of 1 or more`);
      }
      this.#start();
    } catch (error) {
      this.close();
      throw error;
    }
  }

  #start() {
    const m = this.d3.module;
    if (this.sequence !== 0) {
      m._draw3d_frames_free(this.sequence);
      this.sequence = 0;
    }
    this.d3.withOptions(this.options, (pointer) => {
      const out = m._malloc(4);
      try {
        this.d3.check(m._draw3d_frames_start(this.design, pointer, this.width, this.height, out));
        this.sequence = m.HEAPU32[out >> 2];
      } finally {
        m._free(out);
      }
      const place = m._malloc(32);
      try {
        this.d3.check(m._draw3d_view(this.design, pointer, this.width, this.height, place));
        this.view = Array.from(m.HEAPF64.subarray(place >> 3, (place >> 3) + 4));
      } finally {
        m._free(place);
      }
    });
  }

  /** { width, height, data, view } of the design sewn up to its first `end` stitch records. */
  picture(end) {
    const m = this.d3.module;
    if (this.design === 0) {
      throw new Error('the sewing is closed');
    }
    if (!Number.isInteger(end) || end < 0 || end > this.stitches) {
      throw new Error(`end: a whole number of stitch records from 0 to ${this.stitches}, not ${String(end)}`);
    }
    const bytesNeeded = this.width * this.height * 4;
    const pixels = m._malloc(bytesNeeded);
    if (pixels === 0) {
      throw new Error(m.UTF8ToString(m._draw3d_error_text(7)));
    }
    try {
      this.d3.check(m._draw3d_frames_render(this.sequence, end, pixels, this.width * 4));
      const data = new Uint8ClampedArray(bytesNeeded);
      data.set(m.HEAPU8.subarray(pixels, pixels + bytesNeeded));
      return { width: this.width, height: this.height, data, view: this.view };
    } finally {
      m._free(pixels);
    }
  }

  close() {
    const m = this.d3.module;
    if (this.sequence !== 0) {
      m._draw3d_frames_free(this.sequence);
      this.sequence = 0;
    }
    if (this.design !== 0) {
      m._draw3d_free(this.design);
      this.design = 0;
    }
  }
}
