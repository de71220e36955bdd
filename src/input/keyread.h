// The key readers every other reader of keys uses, and the abort poll of long commands.
#pragma once

int tgetc();
void untgetc(int c);  // hands back the value tgetc gave last, to be read again
// Pushes one key back: the next key read of any kind returns it. Only one key at a time.
void reeat(int c);
// A key pushed back waits; it was recorded when it was first read.
bool key_pushed_back();
int get_key();
// get_key for the readers that take a bracketed paste: PASTE_KEY, its text from take_paste.
int get_key_or_paste();
// A long command looks now and then whether the abort key was typed ahead.
bool abort_typed();
// Counts one step of a long command and every ABORT_STEPS steps looks for the abort
// key; true, with "[Aborted]" written, once it was typed.
inline constexpr long ABORT_STEPS = 4096;
bool aborted_at(long& steps);
// Under UTF-8 the bytes of the character that `lead` (a key just read) begins: the
// continuation bytes already waiting are taken, and a byte that does not continue it is
// left for the next key. Returns the length stored in out (MAX_SEQUENCE bytes of room).
int read_character(int lead, char* out);
// A key beyond ASCII read as a command key (after a meta or ^X prefix, or by getcmd)
// is never bound as a character: under UTF-8 the rest of the character that c begins is
// taken too, so all of it goes.
void drop_rest_of_character(int c);
