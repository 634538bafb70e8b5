// What the controller's video shows, read in its page: the colours of the host's known picture
// (drawn by the probe, x_screen_probe) and the code in its watermark strip.

// The probe's picture: a 4x2 grid of colours, row by row.
const GRID = [
  [[255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 255]],
  [[255, 255, 0], [0, 255, 255], [255, 0, 255], [0, 0, 0]],
];
// Video coding blurs edges and shifts colours a little; the centre of a cell keeps its colour.
const COLOUR_TOLERANCE = 48;
// Away from the watermark strip in the top row.
const cellSamples = GRID.flatMap((row, r) => row.map((colour, c) => ({ point: [(c + 0.5) / 4, r === 0 ? 0.375 : 0.75], colour })));

// The watermark: 16 squares of 32 px from (64, 160) on the host's screen, most significant bit
// first, white for 1.
const WATERMARK = { x: 64, y: 160, square: 32, bits: 16 };

const VIDEO = "video.controller-runtime-video";

// Samples the current video frame at fractions of the host's screen; null before a frame.
function videoColours(page, points) {
  return page.evaluate(
    ([selector, points]) => {
      const video = document.querySelector(selector);
      if (!video || video.videoWidth === 0) return null;
      const canvas = document.createElement("canvas");
      canvas.width = video.videoWidth;
      canvas.height = video.videoHeight;
      const context = canvas.getContext("2d", { willReadFrequently: true });
      context.drawImage(video, 0, 0);
      return points.map(([fx, fy]) => [...context.getImageData(Math.floor(fx * canvas.width), Math.floor(fy * canvas.height), 1, 1).data.slice(0, 3)]);
    },
    [VIDEO, points],
  );
}

const near = (actual, expected) => actual.every((value, index) => Math.abs(value - expected[index]) <= COLOUR_TOLERANCE);

export async function videoShowsPattern(page) {
  const colours = await videoColours(page, cellSamples.map((cell) => cell.point));
  return colours !== null && colours.every((colour, index) => near(colour, cellSamples[index].colour));
}

// The size of the frames the controller's video shows, "width x height".
export function videoSize(page) {
  return page.evaluate((selector) => {
    const video = document.querySelector(selector);
    return `${video.videoWidth}x${video.videoHeight}`;
  }, VIDEO);
}

// The page position over the video of a point given as fractions of the host's screen.
export function videoPosition(page, fx, fy) {
  return page.evaluate(
    ([selector, fx, fy]) => {
      const video = document.querySelector(selector);
      const box = video.getBoundingClientRect();
      const scale = Math.min(box.width / video.videoWidth, box.height / video.videoHeight);
      const width = video.videoWidth * scale;
      const height = video.videoHeight * scale;
      return { x: box.left + (box.width - width) / 2 + fx * width, y: box.top + (box.height - height) / 2 + fy * height };
    },
    [VIDEO, fx, fy],
  );
}

// Reads the watermark of every frame the video presents and keeps each new code with the
// page's wall-clock time of the frame's presentation, in window.__watermarks.
export function recordWatermarks(page, hostWidth) {
  return page.evaluate(
    ([selector, mark, hostWidth]) => {
      const video = document.querySelector(selector);
      const canvas = document.createElement("canvas");
      const context = canvas.getContext("2d", { willReadFrequently: true });
      const seen = (window.__watermarks = []);
      // One row through the squares' middle, on a canvas sized once: reading more, or resizing
      // for every frame, would weigh on the very memory the benchmark reports.
      const onFrame = (now) => {
        const scale = video.videoWidth / hostWidth;
        const width = Math.ceil(mark.bits * mark.square * scale);
        if (canvas.width !== width || canvas.height !== 1) {
          canvas.width = width;
          canvas.height = 1;
        }
        const middle = (mark.y + mark.square / 2) * scale;
        context.drawImage(video, mark.x * scale, middle, width, 1, 0, 0, width, 1);
        const pixels = context.getImageData(0, 0, width, 1).data;
        let code = 0;
        for (let bit = 0; bit < mark.bits; bit += 1) {
          const offset = Math.floor((bit + 0.5) * mark.square * scale) * 4;
          const light = (pixels[offset] + pixels[offset + 1] + pixels[offset + 2]) / 3;
          code = code * 2 + (light > 128 ? 1 : 0);
        }
        if (seen.at(-1)?.code !== code) seen.push({ code, at: performance.timeOrigin + now });
        video.requestVideoFrameCallback(onFrame);
      };
      video.requestVideoFrameCallback(onFrame);
    },
    [VIDEO, WATERMARK, hostWidth],
  );
}
