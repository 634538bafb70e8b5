// Copies a credential and marks it as copied for a moment.

import { useEffect, useRef, useState } from "react";

export type CopiedItem = "device-id" | "passcode";

const markMs = 1600;

export function useClipboardMark() {
  const [copied, setCopied] = useState<CopiedItem | null>(null);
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
    navigator.clipboard.writeText(text).then(
      () => {
        if (!mounted.current) return;
        setCopied(item);
        window.clearTimeout(timer.current);
        timer.current = window.setTimeout(() => setCopied(null), markMs);
      },
      () => {
        if (mounted.current) setCopied(null);
      },
    );
  };

  return { copied, copy };
}
