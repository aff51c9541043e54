#pragma once

namespace door {

// The bytes of a control sequence after ESC [ (or ESC O): parameters
// (digits, ';', '?' ...), intermediates (blank to '/') and the final byte.
// rxvt ends its shifted keys with '$', so '$' is taken as a final byte and
// never as an intermediate.
inline bool isSequenceParameter(unsigned char byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
inline bool isSequenceIntermediate(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x2F && byte != '$';
}
// A final byte other than rxvt's '$': a letter, '@' to '~'.
inline bool isSequenceLetter(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
inline bool isSequenceFinal(unsigned char byte) {
  return isSequenceLetter(byte) || byte == '$';
}

}  // namespace door
