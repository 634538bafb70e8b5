// The controller shows each picture as soon as it is decoded: the receiver is asked for the
// lowest playout delay instead of holding frames back to smooth out network jitter.
type TunableReceiver = RTCRtpReceiver & { jitterBufferTarget?: number | null; playoutDelayHint?: number | null };

export function askLowestPlayoutDelay(receiver: RTCRtpReceiver): void {
  const tunable = receiver as TunableReceiver;
  // The standard name in milliseconds; older engines know only the hint, in seconds.
  if ("jitterBufferTarget" in tunable) tunable.jitterBufferTarget = 0;
  if ("playoutDelayHint" in tunable) tunable.playoutDelayHint = 0;
}
