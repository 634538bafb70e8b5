// The keys and buttons the host holds down because of this controller. When the window or the
// picture loses focus their releases never arrive, so they are sent on our own.
import type { ControlEvent, MouseButtonName } from "../session/protocol";

export const mouseButtonNames: Partial<Record<number, MouseButtonName>> = { 0: "left", 1: "middle", 2: "right" };

export class HeldInput {
  private readonly keys = new Set<string>();
  private readonly buttons = new Set<MouseButtonName>();

  // Records an event the host has been sent.
  note(event: ControlEvent): void {
    if (event.kind === "key") this.update(this.keys, event.code, event.down);
    else if (event.kind === "mouse_button") this.update(this.buttons, event.button, event.down);
  }

  isKeyHeld(code: string): boolean {
    return this.keys.has(code);
  }

  // The releases of everything held, keys first; nothing is held afterwards.
  releaseAll(): ControlEvent[] {
    const releases: ControlEvent[] = [
      ...[...this.keys].map((code): ControlEvent => ({ kind: "key", code, down: false })),
      ...[...this.buttons].map((button): ControlEvent => ({ kind: "mouse_button", button, down: false })),
    ];
    this.keys.clear();
    this.buttons.clear();
    return releases;
  }

  private update<T>(held: Set<T>, value: T, down: boolean): void {
    if (down) held.add(value);
    else held.delete(value);
  }
}

export function wheelEvent(deltaX: number, deltaY: number): ControlEvent {
  return { kind: "wheel", delta_x: Math.sign(deltaX) * 120, delta_y: -Math.sign(deltaY) * 120 };
}
