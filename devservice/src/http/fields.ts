import { validationFailed } from '../errors.js';

export type FieldType = 'text' | 'flag' | 'texts';

export interface FieldSpec {
  name: string;
  type: FieldType;
  // null is a value the sender may write for this key
  nullable?: boolean;
  // the key itself may be left out
  optional?: boolean;
}

export type FieldValue = string | boolean | string[] | null | undefined;
export type Fields = Record<string, FieldValue>;

export const text = (name: string): FieldSpec => ({ name, type: 'text' });
export const nullableText = (name: string): FieldSpec => ({ name, type: 'text', nullable: true });
export const optionalText = (name: string): FieldSpec => ({ name, type: 'text', optional: true });
export const flag = (name: string): FieldSpec => ({ name, type: 'flag' });
export const texts = (name: string): FieldSpec => ({ name, type: 'texts' });

// The two keys with which a device proves who it is.
export const proof: FieldSpec[] = [text('public_device_id'), text('registration_secret')];

const TYPE_NAMES: Record<FieldType, string> = { text: 'a string', flag: 'true or false', texts: 'an array of strings' };

function hasType(value: unknown, type: FieldType): boolean {
  switch (type) {
    case 'text':
      return typeof value === 'string';
    case 'flag':
      return typeof value === 'boolean';
    case 'texts':
      return Array.isArray(value) && value.every((item) => typeof item === 'string');
  }
}

export function readFields(body: unknown, specs: FieldSpec[]): Fields {
  if (typeof body !== 'object' || body === null || Array.isArray(body)) {
    throw validationFailed('The request body must be a JSON object.');
  }
  const record = body as Record<string, unknown>;
  const fields: Fields = {};
  for (const spec of specs) {
    if (!Object.hasOwn(record, spec.name)) {
      if (spec.optional) continue;
      throw validationFailed(`The field ${spec.name} is required.`);
    }
    const value = record[spec.name];
    if (value === null && spec.nullable) {
      fields[spec.name] = null;
    } else if (hasType(value, spec.type)) {
      fields[spec.name] = value as FieldValue;
    } else {
      throw validationFailed(`The field ${spec.name} must be ${TYPE_NAMES[spec.type]}${spec.nullable ? ' or null' : ''}.`);
    }
  }
  return fields;
}
