#!/usr/bin/env node
// Regenerates src/features/workbench/distribution/pinyin_table.cpp: the initial letter of the first
// pinyin reading of every character of the GB2312 Chinese-character area
// (lead bytes 0xB0-0xF7, trail bytes 0xA1-0xFE; 6,763 characters in two
// levels), for the letter distribution of the rename workbench.
//
// The dataset is the per-character dictionary of the npm package pinyin-pro
// (MIT licence), version 3.29.5. It is needed only to regenerate the table,
// never to build the program. Install it outside the repository and run:
//
//     mkdir -p /tmp/pinyin-gen && cd /tmp/pinyin-gen && npm install pinyin-pro@3.29.5
//     NODE_PATH=/tmp/pinyin-gen/node_modules node tools/pinyin/generate.js
//
// The output goes to src/features/workbench/distribution/pinyin_table.cpp next to this script's
// repository, or to the file named by the first argument ("-" for stdout).
//
// How the first reading of a character is chosen:
//
//  - For each character the dataset gives its default reading, the one it
//    uses for the character on its own (its most frequent reading), and the
//    list of all its readings.
//  - Level 2 (lead bytes 0xD8-0xF7) is ordered by radical and stroke count,
//    not by sound: its first reading is the dataset's default reading.
//  - Level 1 (0xB0A1-0xD7F9) is ordered by pinyin: the standard filed every
//    character under one of its readings, and that reading is the designated
//    first reading. The script recovers it from the dataset alone: among all
//    ways to take one listed reading per level-1 character such that the
//    initials never decrease in code order, it takes the one that departs from
//    the dataset's default readings at the fewest characters. So a character
//    keeps its default reading unless the order of level 1 rules it out: 厦
//    is filed under xia although the dataset's default is sha, 嚣 under xiao
//    rather than ao, 弹 under dan rather than tan. The 25 characters that take
//    another reading this way are listed in a comment of the generated file.
//    The code ranges of the initials are not used here: the native tests
//    check the table against them.
//
// Codes that hold no character (0xD7FA-0xD7FE) are written as "-". Every other
// code gets one of "a"-"z"; the script stops with an error if a character has
// no reading or a reading does not begin with a letter.
'use strict';

const fs = require('fs');
const path = require('path');

const DATASET = 'pinyin-pro';
const DATASET_VERSION = '3.29.5';

const FIRST_LEAD = 0xb0;
const LAST_LEAD = 0xf7;
const LEVEL1_LAST_LEAD = 0xd7;
const FIRST_TRAIL = 0xa1;
const LAST_TRAIL = 0xfe;
const ROW = LAST_TRAIL - FIRST_TRAIL + 1;  // 94
const LEVEL1_LAST = 0xd7f9;                // the last character of level 1

function fail(message) {
    process.stderr.write('generate.js: ' + message + '\n');
    process.exit(1);
}

let pinyinPro;
try {
    pinyinPro = require(DATASET);
} catch (e) {
    fail(`cannot load ${DATASET}; install it (see the comment at the top) and set NODE_PATH`);
}
try {
    const installed = require(`${DATASET}/package.json`).version;
    if (installed !== DATASET_VERSION)
        process.stderr.write(`generate.js: note: ${DATASET} ${installed}, the table was made ` +
                             `from ${DATASET_VERSION}\n`);
} catch (e) {
    // The version check is informative only.
}

const decoder = new TextDecoder('gbk', {fatal: true});

// The character of a GB2312 code, or null for a code that holds none.
function characterOf(lead, trail) {
    if (lead === LEVEL1_LAST_LEAD && trail > (LEVEL1_LAST & 0xff)) return null;
    let ch;
    try {
        ch = decoder.decode(new Uint8Array([lead, trail]));
    } catch (e) {
        fail(`code ${hex(lead, trail)} does not decode`);
    }
    if ([...ch].length !== 1) fail(`code ${hex(lead, trail)} decodes to ${ch.length} characters`);
    return ch;
}

function hex(lead, trail) {
    return ((lead << 8) | trail).toString(16).toUpperCase();
}

// The first letter of a reading without tone marks ("ê" is an e).
function initialOf(reading, ch) {
    const letter = reading.normalize('NFD').charAt(0).toLowerCase();
    if (!/^[a-z]$/.test(letter)) fail(`reading "${reading}" of ${ch} does not begin with a letter`);
    return letter;
}

// The default reading and all readings of a character, without tone marks.
function readingsOf(ch) {
    const first = pinyinPro.pinyin(ch, {toneType: 'none', type: 'array'})[0];
    const all = pinyinPro.pinyin(ch, {toneType: 'none', type: 'array', multiple: true});
    if (!first || first === ch || all.length === 0 || all.includes(ch))
        fail(`${ch} has no reading in ${DATASET}`);
    const list = [first, ...all.filter((r) => r !== first)];
    return [...new Set(list)];
}

// Every code of the area, in code order.
const codes = [];
for (let lead = FIRST_LEAD; lead <= LAST_LEAD; lead++) {
    for (let trail = FIRST_TRAIL; trail <= LAST_TRAIL; trail++) {
        const ch = characterOf(lead, trail);
        const entry = {lead, trail, ch, readings: null, chosen: null};
        if (ch !== null) entry.readings = readingsOf(ch);
        codes.push(entry);
    }
}

// Level 2: the default reading.
for (const e of codes) {
    if (e.ch !== null && e.lead > LEVEL1_LAST_LEAD) e.chosen = e.readings[0];
}

// Level 1: the non-decreasing choice of initials with the fewest departures
// from the default readings (dynamic programming over the 26 letters).
(function chooseLevel1() {
    const level1 = codes.filter((e) => e.ch !== null && e.lead <= LEVEL1_LAST_LEAD);
    const letters = 'abcdefghijklmnopqrstuvwxyz';
    const INF = Number.MAX_SAFE_INTEGER;
    // previous[l]: fewest departures for the characters so far, the last one
    // on letter l; from[i][l]: the letter of character i - 1 on that choice.
    const from = [];
    let previous = new Array(26).fill(0);
    level1.forEach((e, i) => {
        const here = new Array(26).fill(INF);
        const back = new Array(26).fill(-1);
        // bestUpTo[l]: the cheapest previous letter <= l and its cost.
        let bestCost = INF;
        let bestLetter = -1;
        const bestUpTo = [];
        for (let l = 0; l < 26; l++) {
            if (previous[l] < bestCost) {
                bestCost = previous[l];
                bestLetter = l;
            }
            bestUpTo.push([bestCost, bestLetter]);
        }
        e.readings.forEach((reading, r) => {
            const l = letters.indexOf(initialOf(reading, e.ch));
            const [c, p] = bestUpTo[l];
            if (c === INF) return;
            const total = c + (r === 0 ? 0 : 1);
            if (total < here[l]) {
                here[l] = total;
                back[l] = p;
            }
        });
        from.push(back);
        previous = here;
    });
    let letter = 0;
    for (let l = 1; l < 26; l++) if (previous[l] < previous[letter]) letter = l;
    if (previous[letter] === INF) fail('level 1 admits no reading in pinyin order');
    for (let i = level1.length - 1; i >= 0; i--) {
        const e = level1[i];
        e.chosen = e.readings.find((r) => initialOf(r, e.ch) === letters[letter]);
        letter = from[i][letter];
    }
})();

// The table text, one line of 94 initials per lead byte.
const lines = [];
const departures = [];
for (let lead = FIRST_LEAD; lead <= LAST_LEAD; lead++) {
    const row = codes.slice((lead - FIRST_LEAD) * ROW, (lead - FIRST_LEAD + 1) * ROW);
    const text = row.map((e) => (e.ch === null ? '-' : initialOf(e.chosen, e.ch))).join('');
    lines.push(`    /* ${lead.toString(16).toUpperCase()} */ "${text}"`);
    for (const e of row) {
        if (e.ch !== null && e.chosen !== e.readings[0])
            departures.push(`${e.ch} ${hex(e.lead, e.trail)} ${e.chosen} (default ${e.readings[0]})`);
    }
}
const characters = codes.filter((e) => e.ch !== null).length;
if (characters !== 6763) fail(`found ${characters} characters, expected 6763`);

const wrapped = [];
for (let i = 0; i < departures.length; i += 3)
    wrapped.push('//   ' + departures.slice(i, i + 3).join('; '));

const out = `// Generated by tools/pinyin/generate.js from ${DATASET} ${DATASET_VERSION}; do not edit.
//
// The initial letter of the first pinyin reading of every GB2312 Chinese
// character, one byte per code: row (lead - 0xB0), column (trail - 0xA1), 94
// codes a row, lead bytes 0xB0 to 0xF7. "-" marks a code without a character.
// Level 2 takes the dataset's default reading of each character; level 1 takes
// the reading under which the standard filed the character. Level-1 characters
// whose first reading is not the dataset's default reading:
${wrapped.join('\n')}
#include "features/workbench/distribution/pinyin_table.h"

namespace qv {

// clang-format off
const char kPinyinInitials[kPinyinTableSize + 1] =
${lines.join('\n')};
// clang-format on

}  // namespace qv
`;

const target = process.argv[2] ||
               path.join(__dirname, '..', '..', 'src', 'distribute', 'pinyin_table.cpp');
if (target === '-') {
    process.stdout.write(out);
} else {
    fs.writeFileSync(target, out);
    process.stderr.write(`generate.js: wrote ${characters} initials to ${target}\n`);
}
