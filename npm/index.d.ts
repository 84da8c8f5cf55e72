// polytag: ancient Greek typed in a Latin transliteration between $ signs,
// written as HTML character references or UTF-8.

/**
 * How the Greek is written: as HTML character references, as UTF-8, or as the
 * numeric references that XML knows (polytag-filter --to).
 */
export type Form = "html" | "utf8" | "xml";

/**
 * What ' writes: U+1FBF (the default), U+2019, U+1FBD or U+02BC; the way back
 * reads that mark after a Greek letter as ' (polytag-filter --elision).
 */
export type Elision = "psili" | "apostrophe" | "koronis" | "modifier";

/**
 * The notation read: polytag's, or the extended one, which also types macron,
 * breve and dot below, the numeral signs, the archaic letters, the koronis and
 * the brackets of editions (polytag-filter --notation).
 */
export type Notation = "standard" | "extended";

export interface ConvertOptions {
  /** "html" (the default) writes character references, as polytag does; "utf8" the characters. */
  to?: Form;
  /** Writes the Greek in Unicode's NFC (with "html", as numeric references). */
  nfc?: boolean;
  /** Writes the Greek in Unicode's NFD: every letter apart from its marks (not with nfc). */
  nfd?: boolean;
  /** "standard" (the default) or "extended". */
  notation?: Notation;
  /** The mark that ' writes; "psili" (the default) is polytag's. */
  elision?: Elision;
  /** Each section in the page's text inside <span lang="grc"> (polytag-filter --mark-lang). */
  "mark-lang"?: boolean;
  /** Any other option of the engine's table (`options`); one it lacks is refused. */
  [option: string]: string | boolean | undefined;
}

export interface CheckOptions {
  /** "standard" (the default) or "extended". */
  notation?: Notation;
  /** Warnings left out, by name (as polytag-filter's -Wno-NAME): ["no-accent"]. */
  silence?: string | readonly string[];
  /** Any other option of the engine's table (`options`); one it lacks is refused. */
  [option: string]: string | boolean | readonly string[] | undefined;
}

/**
 * An error, a warning of a likely slip, or a note that says more about the
 * error or warning just before it, at a place of the text.
 */
export interface Note {
  /** Counted from 1. */
  line: number;
  /**
   * Counted from 1, in the unit of the text given: UTF-16 code units of a
   * string (what its index and `slice` count, so that
   * `text.split("\n")[line - 1][column - 1]` is the character named), bytes
   * of a Uint8Array.
   */
  column: number;
  /** Counted from 1, in bytes of the UTF-8 text, as polytag-filter reports it. */
  byteColumn: number;
  severity: "error" | "warning" | "note";
  /** A warning's or note's name, such as "dropped-marks"; null for an error. */
  name: string | null;
  /** What it is, in polytag-filter's words. */
  message: string;
}

export interface ReverseOptions {
  /** Called with each thing that has no notation and is left as it was. */
  onWarning?: (note: Note) => void;
  /** The notation written: "extended" also writes its macrons, dots below, codes. */
  notation?: "standard" | "extended";
  /** The elision mark read as ' after a Greek letter; without it each stays as it is. */
  elision?: Elision;
  /** Any other option of the engine's table (`options`); one it lacks is refused. */
  [option: string]: string | boolean | ((note: Note) => void) | undefined;
}

/** A mistake in the text, which stops its conversion; `message` is "line:column: reason". */
export declare class ConversionError extends Error {
  readonly name: "ConversionError";
  readonly line: number;
  /** In UTF-16 code units of a string, in bytes of a Uint8Array, as a Note's. */
  readonly column: number;
  /** In bytes of the UTF-8 text, as polytag-filter reports it. */
  readonly byteColumn: number;
  /** The mistake in polytag-filter's words. */
  readonly reason: string;
  /** The text converted before the mistake, as polytag writes it, in the text's type. */
  readonly output: string | Uint8Array;
}

/**
 * Converts the Greek between $ signs and returns the whole text, the rest
 * as it was. A string gives a string, bytes give bytes.
 * @throws {ConversionError} at a mistake in the Greek.
 * @throws {TypeError} for an option that it does not take, naming it and those it takes.
 */
export declare function convert(text: string, options?: ConvertOptions): string;
export declare function convert(text: Uint8Array, options?: ConvertOptions): Uint8Array;

/** The way back: Greek in UTF-8 or character references, written in the notation between $ signs. */
export declare function reverse(text: string, options?: ReverseOptions): string;
export declare function reverse(text: Uint8Array, options?: ReverseOptions): Uint8Array;

/**
 * Every mistake and likely slip of the text, converting nothing, in the
 * order of their places, each note just after the error or warning it is about.
 */
export declare function check(text: string | Uint8Array, options?: CheckOptions): Note[];

/** The names of the warnings a check gives. */
export declare const warnings: readonly string[];

/** polytag's version. */
export declare const version: string;

/** A value of an option, and how a menu shows it. */
export interface OptionValue {
  readonly name: string;
  readonly title: string;
}

/** An option of the engine's table, as convert, check and reverse take it. */
export interface Option {
  readonly name: string;
  /** How a form labels it. */
  readonly title: string;
  /** A switch takes false or true; any other option one of its values' names. */
  readonly isSwitch: boolean;
  /** The first is the default. */
  readonly values: readonly OptionValue[];
}

/** The engine's table of options, the same as polytag-filter's. */
export declare const options: readonly Option[];
