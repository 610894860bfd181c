/** A colour as '#rrggbb' ('#rgb' and '#rrggbbaa' where said), or 0xRRGGBB. */
export type Colour = string | number;

/** The options of `draw3d render`, as the C interface's draw3d_options holds them. */
export interface RenderOptions {
  /** Picture width in pixels; without height, the height follows the design (--width). */
  width?: number;
  /** Picture height in pixels, with width (--size WxH). */
  height?: number;
  /** Pixels per millimetre instead of a size (--scale; needs the design's units). */
  pixelsPerMm?: number;
  /** The rectangle of the design to draw, design units: [x0, y0, x1, y1] (--view). */
  view?: [number, number, number, number];
  /** '#rrggbb', '#rrggbbaa', or 'none' / 'transparent' (--background); default white. */
  background?: Colour;
  /** Transparent instead of the background colour, as background 'none'. */
  transparent?: boolean;
  /** How opaque the background colour is, 0 to 1, as the aa of '#rrggbbaa'. */
  backgroundOpacity?: number;
  /** Thread colours instead of the design's own, repeated over its colour indices (--palette). */
  palette?: Colour[];
  /** Draw through a renderer on a buffer (default) or the device-context entry (--entry). */
  entry?: 'build' | 'cdc';
  /** Thread width in design units (--thread-width). */
  threadWidth?: number;
  minThreadPx?: number;
  maxThreadPx?: number;
  flatThreadPx?: number;
  flatWhenThin?: boolean;
  maxStitchLength?: number;
  jumpsPerTrim?: number;
  jumpsAsSequins?: boolean;
  randomVariation?: boolean;
  /** Seed of the random variation (--seed). */
  seed?: number;
  maskMode?: boolean;
  maskColor?: Colour | 'auto';
  ghostMode?: boolean;
  ghostColor?: Colour;
  /** Pixels of room around the design, or 'auto' (--margin). */
  margin?: number | 'auto';
  look?: 'exact' | 'realistic';
  /** 1 to 4, or 'auto' (--supersample). */
  supersample?: number | 'auto';
  fabric?: 'none' | 'linen' | 'twill' | 'felt';
  fabricColor?: Colour;
  shadow?: boolean;
  shadowOffsetX?: number;
  shadowOffsetY?: number;
  shadowBlur?: number;
  shadowOpacity?: number;
  /** The most memory one picture may take, MiB; 0 (default): half of the memory the module sees. */
  memoryLimit?: number;
  /** The design as sewn up to its first N stitch records, or 'all' (default; --until). */
  untilStitch?: number | 'all';
  /** The design as sewn up to the end of colour block K, counted from 1, or 'all' (--until-block). */
  untilBlock?: number | 'all';
}

/** A colour block: the stitch records it ends before, and the colour index (into threads) it is sewn in. */
export interface ColourBlock {
  end: number;
  colour: number;
}

export interface Thread {
  colour: string;
  name: string;
  code: string;
}

export interface DesignInfo {
  /** The format's short name, such as 'DST'. */
  format: string;
  stitches: number;
  colourChanges: number;
  /** The threads the file names; empty when it carries no colours. */
  threads: Thread[];
  /** The colour blocks in sewing order; the last ends with the design. */
  blocks: ColourBlock[];
  /** What the sewn thread and sequin centres cover, design units: [x0, y0, x1, y1]. */
  extent: [number, number, number, number];
  /** The reader's warnings, such as a file cut short. */
  warnings: string[];
}

export interface Picture {
  width: number;
  height: number;
  /** RGBA bytes, not premultiplied, row 0 at the top: ready for ImageData. */
  data: Uint8ClampedArray;
  /** The rectangle of the design the picture shows, design units: [x0, y0, x1, y1]; pass it back as `view` to zoom or pan. */
  view: [number, number, number, number];
}

/** The design as it is sewn, drawn on from frame to frame at one size and view. */
export interface Sewing {
  readonly stitches: number;
  readonly width: number;
  readonly height: number;
  /** The picture of render(..., { untilStitch: end }) with the sewing's options; an end below the last is drawn on from a place kept before it. */
  picture(end: number): Picture;
  /** Releases the module's memory for it. */
  close(): void;
}

export interface Draw3d {
  /** The library's version. */
  readonly version: string;
  /** Reads a design file's bytes; throws an Error with the command's message for a bad file. */
  info(bytes: Uint8Array | ArrayBuffer, fileName?: string): DesignInfo;
  /** Paints the design: bit for bit the pixels of `draw3d render FILE --size WxH` with the same options. */
  render(bytes: Uint8Array | ArrayBuffer, fileName?: string, options?: RenderOptions): Picture;
  /** The design as it is sewn, frame after frame (untilStitch and untilBlock are its own). */
  sewing(bytes: Uint8Array | ArrayBuffer, fileName?: string, options?: RenderOptions): Sewing;
  /** count pictures spread evenly over the stitches, each drawn on from the one before, the last the whole design. */
  frames(bytes: Uint8Array | ArrayBuffer, fileName?: string, options?: RenderOptions & { count: number }): Generator<Picture>;
}

/** Instantiates the WebAssembly module once; later calls give the same object. */
export function load(moduleOptions?: Record<string, unknown>): Promise<Draw3d>;
