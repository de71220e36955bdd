// Start-up, the command loop, key reading and exit.
#pragma once

int quill_main(int argc, char** argv);  // the whole program; returns the exit status
void edinit(const char* bname);
void dcline(int argc, char** argv, int firstflag);
int editloop();
int execute(int c, int f, int n);
int tgetc();
void untgetc(int c);  // hands back the value tgetc gave last, to be read again
int get_key();
// get_key for the readers that take a bracketed paste: PASTE_KEY, its text from take_paste.
int get_key_or_paste();
int getcmd();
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

// Commands of the editor core.
int quit(int f, int n);      // exit-quill
int quickexit(int f, int n); // quick-exit
int ctrlg(int f, int n);     // abort-command
int ctlxlp(int f, int n);    // begin-macro
int ctlxrp(int f, int n);    // end-macro
int ctlxe(int f, int n);     // execute-macro
int meta(int f, int n);      // meta-prefix
int cex(int f, int n);       // ctlx-prefix
int unarg(int f, int n);     // universal-argument
int nullproc(int f, int n);  // nop

int resterr();  // refusal of a command in restricted mode

// Frees every buffer, screen and image and resets all state (used between in-process runs).
void editor_teardown();
