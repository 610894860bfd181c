// Renders in the background so that the page stays responsive: the design's
// bytes arrive once with "open", then each "render" names a size and a view,
// and each "sew" the same and how many stitch records are sewn, drawn on
// from the frame before while the size and view stay.
import { load } from './draw3d.js';

const ready = load();
let design = null;
let sewing = null;  // { key, sewing } for the size and view of the last "sew"

function closeSewing() {
  sewing?.sewing.close();
  sewing = null;
}

self.onmessage = async ({ data: request }) => {
  try {
    const d3 = await ready;
    if (request.kind === 'open') {
      closeSewing();
      const info = d3.info(request.bytes, request.fileName);
      const blocks = d3.colourBlockEnds(request.bytes, request.fileName);
      design = { bytes: request.bytes, fileName: request.fileName };
      self.postMessage({ id: request.id, ok: true, info, blocks });
      return;
    }
    if (design === null) {
      throw new Error('no design is open');
    }
    const started = performance.now();
    let picture;
    if (request.kind === 'render') {
      picture = d3.render(design.bytes, design.fileName, request.options);
    } else if (request.kind === 'sew') {
      const key = JSON.stringify(request.options);
      if (sewing === null || sewing.key !== key) {
        closeSewing();
        sewing = { key, sewing: d3.sewing(design.bytes, design.fileName, request.options) };
      }
      picture = sewing.sewing.picture(request.end);
    }
    const milliseconds = performance.now() - started;
    self.postMessage({ id: request.id, ok: true, picture, milliseconds }, [picture.data.buffer]);
  } catch (error) {
    self.postMessage({ id: request.id, ok: false, message: error instanceof Error ? error.message : String(error) });
  }
};
