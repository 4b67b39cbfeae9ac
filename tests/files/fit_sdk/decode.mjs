// Decodes a FIT file with Garmin's FIT SDK and prints what the chronograph reader must agree with, as JSON:
//   node decode.mjs <folder holding node_modules/@garmin/fitsdk> <file.fit>
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [sdkFolder, fitPath] = process.argv.slice(2);
const sdk = await import(pathToFileURL(join(sdkFolder, "node_modules/@garmin/fitsdk/src/index.js")).href);
const stream = sdk.Stream.fromBuffer(readFileSync(fitPath));
const decoder = new sdk.Decoder(stream);
const integrity = decoder.checkIntegrity();
const { messages, errors } = decoder.read({ convertTypesToStrings: false });
const shots = (messages.chronoShotDataMesgs ?? []).map((m) => ({
  speed: m.shotSpeed ?? 0,
  number: m.shotNum ?? null,
  time: m.timestamp instanceof Date ? m.timestamp.toISOString() : null,
}));
const sessions = (messages.chronoShotSessionMesgs ?? []).map((m) => ({ grainWeight: m.grainWeight ?? null }));
console.log(JSON.stringify({
  integrity,
  errors: errors.map(String),
  fileType: messages.fileIdMesgs?.[0]?.type ?? null,
  shots,
  sessions,
}));
