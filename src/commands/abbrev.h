// Abbreviations: one global list sorted by name, the word being typed, and the commands
// that add, delete, list, insert and load them.
#pragma once

inline constexpr int NABNAME = 32;   // longest name
inline constexpr int NABVALUE = 127; // longest value
inline constexpr int NABWORD = 127;  // longest typed word kept

void ab_init();                 // empty list, settings off, empty typed word
void ab_save(int c);            // a typed word character
// A typed character (its bytes from the key reader): saved when it is a word character,
// else the expansion trigger.
void ab_typed(int c, const char* bytes, int len);
void ab_expand();               // the expansion trigger of the command loop
void ab_quick_expand();         // expands the typed word at once when $abquick is on and it is defined
const char* ab_lookup(const char* name);  // the value, or null
int ab_insert(const char* name, const char* value);
int ab_delete(const char* name);
int ab_clean();

int add_abbrev(int f, int n);    // add-abbrev
int del_abbrev(int f, int n);    // delete-abbrev
int kill_abbrevs(int f, int n);  // kill-abbrevs
int desc_abbrevs(int f, int n);  // describe-abbrevs
int ins_abbrevs(int f, int n);   // insert-abbrevs
int def_abbrevs(int f, int n);   // define-abbrevs
