// SPDX-License-Identifier: MIT
// Multisampling from the page's address: a count WebGL offers runs, any other fails device
// creation with the program's own message and the reason on the console, and nothing else.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const q = require('./quorvane');

// SwiftShader's WebGL 2 offers 4 samples for the page's formats, and no other count.
const cases = [
  { samples: 4, runs: true },
  { samples: 3, runs: false },
  { samples: 8, runs: false },
];

describe('multisampling from the address', () => {
  const served = q.servePage();

  for (const { samples, runs } of cases) {
    it(`${runs ? 'runs' : 'refuses'} ${samples} samples`, async () => {
      const dialogs = [];
      const opened = await q.openPage(served.server, {
        query: `?multisample=${samples}`,
        state: runs ? 'running' : 'ended',
        onDialog: async (dialog) => {
          dialogs.push(dialog.message());
          await dialog.accept();
        },
      });
      try {
        if (runs) {
          assert.deepEqual(dialogs, []);
          const { sphere } = await q.measure(opened.page, await q.canvasShot(opened.page));
          assert.ok(q.isMars(sphere), JSON.stringify(sphere));
        } else {
          assert.deepEqual(dialogs, ["Error\n\nCouldn't create Direct3D device interface."]);
          assert.ok(opened.messages.includes(
            `quorvane: CreateDevice: the driver cannot give ${samples} samples for this format`),
          opened.messages.join('\n'));
        }
        assert.deepEqual(opened.problems, []);
      } finally {
        await opened.close();
      }
    });
  }
});
