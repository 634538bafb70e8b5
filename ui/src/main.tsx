import { createRoot } from "react-dom/client";
import { AuthProvider } from "./auth/AuthProvider";
import { invoke } from "./core/bridge";
import { WindowRouter } from "./core/WindowRouter";
import "./session/iceGlobals";
import "./styles/app.css";

window.invoke = invoke;

createRoot(document.getElementById("root")!).render(
  <AuthProvider>
    <WindowRouter />
  </AuthProvider>,
);
