// Prompts on the message line (the keyboard side).
#pragma once
#include <string_view>

int mlyesno(const char* prompt);  // shown as "PROMPT [y/n]? "
int ask_yes_no(const char* question);  // shown as it is, its own "(y/n)?" included
int mlreply(const char* prompt, char* buf, int nbuf);
// escape_aborts: ESC aborts the answer as the abort key does (where ESC cannot end it).
int nextarg(const char* prompt, char* buf, int size, int terminator, bool escape_aborts = false);
int getstring(char* buf, int nbuf, int eolchar, bool escape_aborts = false);
// Asks for a whole number, ended by Enter; ESC aborts, as does an empty answer. Any
// other answer says "[Not a number]" and gives FALSE.
int mlreply_number(const char* prompt, int* n);
int echochar(int c);
// What a prompt takes of a paste: the text up to its first line end.
std::string_view paste_first_line(std::string_view text);
void echo_reset();  // a new answer begins: no part of a character from an old one waits
// An answer's bytes arrive one at a time; under UTF-8 a character that does not fit the
// answer whole is left out whole, its lead byte and the continuation bytes after it.
class WholeCharacters {
 public:
  bool admit(int c, int len, int room);  // c may go in at len, the answer holding room bytes
 private:
  int left_out_ = 0;
};
void ostring(const char* s);
void outstring(const char* s);

// Marks the answer a prompt is reading while the object lives, so that a redraw of the
// whole terminal (a new size) can show it again after the prompt.
class PromptInput {
 public:
  PromptInput(const char* text, const int* len);
  ~PromptInput();
  PromptInput(const PromptInput&) = delete;
  PromptInput& operator=(const PromptInput&) = delete;

 private:
  const char* saved_text_;
  const int* saved_len_;
};
void echo_prompt_input();  // echoes the answer being read, if any, at the cursor
