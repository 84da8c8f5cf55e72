// A user's code, typed: tsc --strict reads it against the package's
// declarations (npm_package.py runs it where the package is installed).
import { check, convert, ConversionError, Note, reverse, version } from "polytag";

const page: string = convert("Sing, $m^hnin >/aeide$", { to: "utf8", nfc: true });
const bytes: Uint8Array = convert(new Uint8Array([36, 97, 36]), { to: "html" });
const back: string = reverse("μῆνιν", { onWarning: (note: Note) => note.message });
const backBytes: Uint8Array = reverse(bytes);
const published: string = convert("$d'$", { to: "xml", elision: "koronis", "mark-lang": true });
const elided: string = reverse("δ᾽", { elision: "koronis" });
console.log(published, elided);
const notes: Note[] = check("costs $20");
const first: number = notes[0].column;
const name: string | null = notes[0].name;
try {
  convert("$<>a$");
} catch (error) {
  if (error instanceof ConversionError) {
    const where: [number, number, string] = [error.line, error.column, error.reason];
    const before: string | Uint8Array = error.output;
    console.log(where, before);
  }
}
console.log(page, back, backBytes, first, name, version.length);

// @ts-expect-error: the Greek is written as "html", "utf8" or "xml"
convert("$a$", { to: "latin" });
// @ts-expect-error: an elision mark is one of four
convert("$a$", { elision: "quote" });
// @ts-expect-error: bytes give bytes, not a string
const wrong: string = convert(new Uint8Array(0));
// @ts-expect-error: a note has no path
check("$a$")[0].path;
console.log(wrong);
