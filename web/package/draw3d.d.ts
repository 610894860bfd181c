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
  /** Degrees the light comes from, counterclockwise from the right, or 'none' (--light; default: the look's). */
  light?: number | 'none';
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

/** A colour block: the stitch records it ends before (the last with the design), and the colour index (into threads) it is sewn in. */
export interface ColourBlock {
  end: number;
  colour: number;
}

/** A thread the design is drawn in. */
export interface Thread {
  /** '#rrggbb'. */
  colour: string;
  name: string;
  /** The thread chart's code; '' where none is given. */
  code: string;
  /** The design file, a thread-colour file beside it, a thread chart by the file's indices, or draw3d's default set. */
  source: 'file' | 'side-file' | 'chart' | 'defaults';
}

/** The facts of a design: one line of `draw3d info --json` (docs/design-info.schema.json). */
export interface DesignInfo {
  /** The file name given; '' for none. */
  file: string;
  /** The format's short name, such as 'DST'. */
  format: string;
  /** The extent in millimetres, to a hundredth; null when the format's unit is not known. */
  width_mm: number | null;
  height_mm: number | null;
  units_per_mm: number | null;
  /** The extent in design units. */
  width: number;
  height: number;
  /** What the sewn thread and sequin centres cover, design units: [x0, y0, x1, y1]. */
  extent: [number, number, number, number];
  /** Stitch records of every kind. */
  records: number;
  /** Records that sew. */
  stitches: number;
  jumps: number;
  trims: number;
  colour_changes: number;
  stops: number;
  sequins: number;
  /** Records of each kind by its word in stitch text. */
  kinds: Record<string, number>;
  /** The largest sequin radii, x and y, design units. */
  sequin_radii: [number, number];
  /** The thread-colour file that gave the threads, if one did. */
  colours_from: string | null;
  /** One for each colour index the stitches use. */
  threads: Thread[];
  /** The colour blocks in sewing order: an index into threads and the block's sewn records. */
  blocks: { thread: number; stitches: number }[];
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
  info(bytes: Uint8Array | ArrayBuffer, fileName?: string, options?: Pick<RenderOptions, 'jumpsPerTrim' | 'jumpsAsSequins'>): DesignInfo;
  /** The colour blocks in sewing order, the stitch records each ends before and its colour index: where the stitch player steps by block. */
  colourBlockEnds(bytes: Uint8Array | ArrayBuffer, fileName?: string): ColourBlock[];
  /** Paints the design: bit for bit the pixels of `draw3d render FILE --size WxH` with the same options. */
  render(bytes: Uint8Array | ArrayBuffer, fileName?: string, options?: RenderOptions): Picture;
  /** The design as it is sewn, frame after frame (untilStitch and untilBlock are its own). */
  sewing(bytes: Uint8Array | ArrayBuffer, fileName?: string, options?: RenderOptions): Sewing;
  /** count pictures spread evenly over the stitches, each drawn on from the one before, the last the whole design. */
  frames(bytes: Uint8Array | ArrayBuffer, fileName?: string, options?: RenderOptions & { count: number }): Generator<Picture>;
}

/** Instantiates the WebAssembly module once; later calls give the same object. */
export function load(moduleOptions?: Record<string, unknown>): Promise<Draw3d>;
