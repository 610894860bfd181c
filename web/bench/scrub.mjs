// The stitch player's slider, as the viewer page's worker draws it (a
// benchmark, not a test; after web/build): the large design at the canvas
// size of the viewer, redrawn for slider positions moving forward (each
// frame drawn on from the one before) and back (each drawn on from the
// place kept before it),
// in redraws a second (target: 20 a second for the 176,710-stitch sample).
//
//   node web/bench/scrub.mjs [DESIGN] [--width W --height H --steps N]
import { readFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const here = dirname(fileURLToPath(import.meta.url));
const { values: args, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    width: { type: 'string', default: '1352' },
    height: { type: 'string', default: '1066' },
    steps: { type: 'string', default: '60' },
  },
});
const file = positionals[0] ?? join(here, '..', '..', '..', 'shared', 'samples', 'vp3_pembroider_tsp-cmyk-v1.vp3');
const width = Number(args.width);
const height = Number(args.height);
const steps = Number(args.steps);

const { load } = await import(pathToFileURL(join(here, '..', 'dist', 'draw3d.js')).href);
const d3 = await load();
const bytes = readFileSync(file);
const sewing = d3.sewing(bytes, basename(file), { width, height });
try {
  const ends = Array.from({ length: steps }, (_, i) => Math.floor((sewing.stitches * (i + 1)) / steps));
  let start = performance.now();
  for (const end of ends) {
    sewing.picture(end);
  }
  const forward = (steps * 1000) / (performance.now() - start);
  start = performance.now();
  // Back from the end in steps of a sixtieth, as a slider dragged back.
  const back = ends.slice(-20).reverse();
  for (const end of back) {
    sewing.picture(end);
  }
  const backward = (back.length * 1000) / (performance.now() - start);
  console.log(`${basename(file)}, ${sewing.stitches} stitches, ${width} x ${height}:`);
  console.log(`  forward, ${steps} slider positions over the stitches: ${forward.toFixed(1)} redraws a second`);
  console.log(`  back, ${back.length} positions from the end down: ${backward.toFixed(1)} redraws a second`);
} finally {
  sewing.close();
}
