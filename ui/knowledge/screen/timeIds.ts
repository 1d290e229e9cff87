// Ids made of a prefix and the epoch milliseconds. Two ids asked for in the
// same millisecond still differ: the later one takes the next free number.
let lastStamp = 0;

export function timeId(prefix: string): string {
  lastStamp = Math.max(Date.now(), lastStamp + 1);
  return `${prefix}${lastStamp}`;
}
