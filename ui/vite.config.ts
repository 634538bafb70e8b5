import { defineConfig } from "vitest/config";

// The build output is packed into the app's asset table and served from a custom scheme on
// which fetch() is refused, so the bundle must not preload through fetch: one script, one
// stylesheet, every asset a file of its own.
export default defineConfig({
  esbuild: { jsx: "automatic" },
  build: {
    target: "chrome102",
    modulePreload: false,
    assetsInlineLimit: 0,
    reportCompressedSize: false,
  },
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    environment: "node",
    // A busy machine makes a test slower, never a failure: a test of a time-out runs on a fake clock.
    testTimeout: 120_000,
    hookTimeout: 120_000,
  },
});
