// The judge of the regular-expression replace: reads the table of cases
// (regex_cases.json beside this file) and writes, as a C++ header, each case
// with the result JavaScript's String.prototype.replace gives (a global
// regular expression with the flags "u", and "i" when the case ignores case).
//
// Where the program decides otherwise, the case says so, and the judge holds
// it to what it says:
//  - "js": the pattern spelled for JavaScript as the program means it (the
//    program's \w \d \s \b are Unicode's; JavaScript's are ASCII's), with
//    "why";
//  - "jsReplacement": the replacement spelled for JavaScript, with "why";
//  - "dropsEmptyAfterMatch": true when an empty match right after the end of
//    the previous match changes the result (JavaScript replaces it, the
//    program does not); the judge fails a case that says it and has none, and
//    one that has one and does not say it;
//  - "refused": the program refuses the pattern with this message;
//    "jsRefuses" says whether JavaScript refuses it too (checked), and when
//    it does not, "why" says why the program does.
// Usage: node regex_judge.js regex_cases.json regex_cases_judged.h
'use strict';
const fs = require('fs');

const cases = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));

// The replacement JavaScript gives for each match, leaving out the empty
// matches right after the end of the previous match when `drop`.
function replaced(text, re, replacement, drop) {
  let previousEnd = -1;
  let dropped = 0;
  const out = text.replace(re, (...args) => {
    const named = typeof args[args.length - 1] === 'object';
    const offset = args[args.length - (named ? 3 : 2)];
    const match = args[0];
    const skip = drop && match === '' && offset === previousEnd;
    previousEnd = offset + match.length;
    if (skip) {
      ++dropped;
      return '';
    }
    // JavaScript's own expansion of the replacement for this match: the
    // same expression, sticky at this offset.
    const sticky = new RegExp(re.source, re.flags.replace('g', '') + 'y');
    sticky.lastIndex = offset;
    const whole = text.replace(sticky, replacement);
    return whole.slice(offset, whole.length - (text.length - offset - match.length));
  });
  return { out, dropped };
}

function literal(s) {
  if (s === null || s === undefined) return 'nullptr';
  let out = 'U"';
  for (const ch of s) {
    const c = ch.codePointAt(0);
    if (ch === '"' || ch === '\\' || ch === '?') out += '\\' + ch;
    else if (c >= 0x20 && c < 0x7f) out += ch;
    else out += '\\U' + c.toString(16).toUpperCase().padStart(8, '0');
  }
  return out + '"';
}

function cString(s) {
  return JSON.stringify(s || '');  // ASCII: the notes are English
}

const rows = [];
for (const c of cases) {
  const where = JSON.stringify(c.what);
  const flags = 'gu' + (c.ignoreCase ? 'i' : '');
  if ((c.js || c.jsReplacement) && !c.why) throw new Error(`${where}: "js" needs "why"`);
  let expected = null;
  if (c.refused) {
    let refuses = false;
    try {
      new RegExp(c.pattern, flags);
    } catch (e) {
      refuses = true;
    }
    if (refuses !== !!c.jsRefuses)
      throw new Error(`${where}: JavaScript ${refuses ? 'refuses' : 'accepts'} the pattern; say so ("jsRefuses")`);
    if (!refuses && !c.why) throw new Error(`${where}: JavaScript accepts it; "why" not`);
  } else {
    const re = new RegExp(c.js || c.pattern, flags);
    const replacement = c.jsReplacement !== undefined ? c.jsReplacement : c.replacement;
    const ruled = replaced(c.text, re, replacement, true);
    if (ruled.dropped > 0 && !c.dropsEmptyAfterMatch)
      throw new Error(`${where}: an empty match right after a match is left out here; say so`);
    if (ruled.dropped === 0 && c.dropsEmptyAfterMatch)
      throw new Error(`${where}: says an empty match is left out, and none is`);
    expected = ruled.out;
    if (ruled.dropped > 0 && replaced(c.text, re, replacement, false).out === expected)
      throw new Error(`${where}: leaving the empty match out changes nothing`);
  }
  rows.push(`    {${cString(c.what)}, ${literal(c.text)}, ${literal(c.pattern)}, ` +
            `${literal(c.replacement)}, ${c.ignoreCase ? 'true' : 'false'}, ` +
            `${literal(expected)}, ${literal(c.refused || null)}},`);
}

fs.writeFileSync(process.argv[3], `// Made by tests/workbench/regex_judge.js from regex_cases.json (node ${process.version}).
#pragma once

struct JudgedRegexCase {
    const char* what;
    const char32_t* text;
    const char32_t* pattern;
    const char32_t* replacement;
    bool ignoreCase;
    const char32_t* expected;  // nullptr when the pattern is refused
    const char32_t* refused;   // the reason given, or nullptr
};

inline const JudgedRegexCase kJudgedRegexCases[] = {
${rows.join('\n')}
};
`);
