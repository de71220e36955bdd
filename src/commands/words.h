// Words and paragraphs: word motion, case and deletion, word wrap, filling, killing and
// counting.
#pragma once
#include <string>
#include <vector>

int backword(int f, int n);   // previous-word
int forwword(int f, int n);   // next-word
int endword(int f, int n);    // end-of-word
int upperword(int f, int n);  // case-word-upper
int lowerword(int f, int n);  // case-word-lower
int capword(int f, int n);    // case-word-capitalize
int delfword(int f, int n);   // delete-next-word
int delbword(int f, int n);   // delete-previous-word
int wrapword(int f, int n);   // wrap-word (the wrap hook)
int fillpara(int f, int n);   // fill-paragraph
int killpara(int f, int n);   // kill-paragraph
int wordcount(int f, int n);  // count-words

// Where fill-paragraph breaks a paragraph's text (its lines joined by single blanks):
// the offsets of the blanks that become line breaks, ascending.
std::vector<std::size_t> reform(const std::string& text);
