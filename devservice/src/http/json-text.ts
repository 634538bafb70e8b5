// What JSON.parse forgets about a body: the order of its top-level keys,
// repeated keys, and white space between tokens.
export interface JsonTextShape {
  topLevelKeys: string[];
  compact: boolean;
}

// The text must already have parsed as JSON.
export function jsonTextShape(text: string): JsonTextShape {
  const topLevelKeys: string[] = [];
  const containers: string[] = [];
  let compact = true;
  let expectingKey = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '"') {
      let end = i + 1;
      while (text[end] !== '"') end += text[end] === '\\' ? 2 : 1;
      if (expectingKey && containers.length === 1) topLevelKeys.push(JSON.parse(text.slice(i, end + 1)) as string);
      expectingKey = false;
      i = end;
      continue;
    }
    switch (c) {
      case '{':
        containers.push(c);
        expectingKey = true;
        break;
      case '[':
        containers.push(c);
        expectingKey = false;
        break;
      case '}':
      case ']':
        containers.pop();
        expectingKey = false;
        break;
      case ',':
        expectingKey = containers[containers.length - 1] === '{';
        break;
      case ' ':
      case '\t':
      case '\n':
      case '\r':
        compact = false;
        break;
      default:
        expectingKey = false;
    }
  }
  return { topLevelKeys, compact };
}

export function inAscendingByteOrder(keys: string[]): boolean {
  for (let i = 1; i < keys.length; i++) {
    if (Buffer.compare(Buffer.from(keys[i - 1]!, 'utf8'), Buffer.from(keys[i]!, 'utf8')) >= 0) return false;
  }
  return true;
}
