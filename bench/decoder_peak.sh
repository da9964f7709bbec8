#!/usr/bin/env bash
# A decoding worker under /usr/bin/time, for bench_decode.sh: started by the
# programs as REELTRAWL_DECODER, it runs the real worker ($DECODER) and, when
# that ends, adds its peak memory (KiB) as a line to $DECODER_PEAKS.
exec /usr/bin/time -a -o "$DECODER_PEAKS" -f %M "$DECODER"
