/*
 * Names and code letters for the mode bits, index i serving bit 1 << i.
 */
#include "text/line.h"

const char* const modename[NUM_MODES] = {"WRAP",  "CMODE", "SPELL", "EXACT", "VIEW",  "OVER",
                                         "MAGIC", "CRYPT", "ASAVE", "REP",   "ABBREV"};
const char modecode[] = "WCSEVOMYARB";
