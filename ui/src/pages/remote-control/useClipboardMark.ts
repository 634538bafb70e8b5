// Copies a credential and marks it as copied for a moment, or as not copied until the next try.

import { useEffect, useRef, useState } from "react";

export type CopiedItem = "device-id" | "passcode";

const markMs = 1600;

export function useClipboardMark() {
  const [copied, setCopied] = useState<CopiedItem | null>(null);
  const [failed, setFailed] = useState<CopiedItem | null>(null);
  const timer = useRef<number | undefined>(undefined);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      window.clearTimeout(timer.current);
    };
  }, []);

  const copy = (item: CopiedItem, text: string) => {
    // The clipboard is missing outside a secure context; that counts as a failed copy.
    (navigator.clipboard?.writeText(text) ?? Promise.reject(new Error("no clipboard"))).then(
      () => {
        if (!mounted.current) return;
        setFailed(null);
        setCopied(item);
        window.clearTimeout(timer.current);
        timer.current = window.setTimeout(() => setCopied(null), markMs);
      },
      () => {
        if (!mounted.current) return;
        window.clearTimeout(timer.current);
        setCopied(null);
        setFailed(item);
      },
    );
  };

  return { copied, failed, copy };
}
