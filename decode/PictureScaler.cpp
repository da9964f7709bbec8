#include "PictureScaler.h"

#include "DecodeError.h"

TScalerPtr NewScaler(const AVFrame& source, int width, int height, AVPixelFormat format)
{
    TScalerPtr scaler(sws_getContext(source.width, source.height, (AVPixelFormat)source.format, width, height, format,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) throw TDecodeError("Bildformat nicht umwandelbar");
    // Bink k stores full-range samples and says so in its frames. RGB
    // spans the full scale; YUV keeps the source's range, which the
    // encoder is told, as FFmpeg's own tools do.
    const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    const bool fullRange = source.color_range == AVCOL_RANGE_JPEG;
    sws_setColorspaceDetails(scaler.get(), coefficients, fullRange, coefficients,
                             format == AV_PIX_FMT_RGB24 || fullRange, 0, 1 << 16, 1 << 16);
    return scaler;
}
