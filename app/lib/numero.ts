// Grammatical number of the count texts: Spanish takes the singular for exactly one and the
// plural for every other count, zero included ("0 medios", "1 medio", "2 medios").

/** The word or phrase that agrees with `n`: `singular` for 1, `plural` otherwise. */
export function formaDe(n: number, singular: string, plural: string): string {
  return n === 1 ? singular : plural;
}

/** The count followed by the agreeing word or phrase: "1 medio activo", "3 medios activos". */
export function contar(n: number, singular: string, plural: string): string {
  return `${n} ${formaDe(n, singular, plural)}`;
}
