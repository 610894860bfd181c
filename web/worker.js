// Renders in the background so that the page stays responsive: the design's
// bytes arrive once with "open", then each "render" names a size and a view.
import { load } from './draw3d.js';

const ready = load();
let design = null;

self.onmessage = async ({ data: request }) => {
  try {
    const d3 = await ready;
    if (request.kind === 'open') {
      const info = d3.info(request.bytes, request.fileName);
      design = { bytes: request.bytes, fileName: request.fileName };
      self.postMessage({ id: request.id, ok: true, info });
    } else if (request.kind === 'render') {
      if (design === null) {
        throw new Error('no design is open');
      }
      const started = performance.now();
      const picture = d3.render(design.bytes, design.fileName, request.options);
      const milliseconds = performance.now() - started;
      self.postMessage({ id: request.id, ok: true, picture, milliseconds }, [picture.data.buffer]);
    }
  } catch (error) {
    self.postMessage({ id: request.id, ok: false, message: error instanceof Error ? error.message : String(error) });
  }
};
