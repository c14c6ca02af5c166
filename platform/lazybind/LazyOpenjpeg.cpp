// OpenJPEG, opened when the first JPEG 2000 page is read or written.
#include "LazyBind.h"

// The header declares its functions exported unless told that the library is linked statically,
// and a function declared exported cannot be defined hidden: with this switch it declares them
// hidden, as the forwarders below are.
#define OPJ_STATIC
#include <openjpeg.h>

// Lists the OpenJPEG calls for both directions, which share codec, stream and image objects.
// Reading sets up the decoder from default parameters, then goes through opj_read_header,
// opj_decode and opj_end_decompress; writing sets up the encoder with the image, then goes through
// opj_start_compress, opj_encode and opj_end_compress. The stream does its input and output
// through the caller's read, write, skip and seek functions, and a reading stream needs its user
// data length set because the library works out the remaining bytes from it. The free function
// given with the user data runs in opj_stream_destroy. Codec, stream and image are each destroyed
// separately.
TOVIFAX_LAZY_LIBRARY(TOVIFAX_LAZY_SONAME)

TOVIFAX_LAZY_BIND(opj_codec_t*, opj_create_compress, (OPJ_CODEC_FORMAT format), (format))
TOVIFAX_LAZY_BIND(opj_codec_t*, opj_create_decompress, (OPJ_CODEC_FORMAT format), (format))
TOVIFAX_LAZY_BIND(OPJ_BOOL, opj_decode, (opj_codec_t* codec, opj_stream_t* stream, opj_image_t* image), (codec, stream, image))
TOVIFAX_LAZY_BIND(void, opj_destroy_codec, (opj_codec_t* codec), (codec))
TOVIFAX_LAZY_BIND(OPJ_BOOL, opj_encode, (opj_codec_t* codec, opj_stream_t* stream), (codec, stream))
TOVIFAX_LAZY_BIND(OPJ_BOOL, opj_end_compress, (opj_codec_t* codec, opj_stream_t* stream), (codec, stream))
TOVIFAX_LAZY_BIND(OPJ_BOOL, opj_end_decompress, (opj_codec_t* codec, opj_stream_t* stream), (codec, stream))
TOVIFAX_LAZY_BIND(opj_image_t*, opj_image_create,
    (OPJ_UINT32 numComponents, opj_image_cmptparm_t* componentParameters, OPJ_COLOR_SPACE colorSpace),
    (numComponents, componentParameters, colorSpace))
TOVIFAX_LAZY_BIND(void, opj_image_destroy, (opj_image_t* image), (image))
TOVIFAX_LAZY_BIND(OPJ_BOOL, opj_read_header, (opj_stream_t* stream, opj_codec_t* codec, opj_image_t** image),
    (stream, codec, image))
TOVIFAX_LAZY_BIND(void, opj_set_default_decoder_parameters, (opj_dparameters_t* parameters), (parameters))
TOVIFAX_LAZY_BIND(void, opj_set_default_encoder_parameters, (opj_cparameters_t* parameters), (parameters))
TOVIFAX_LAZY_BIND(OPJ_BOOL, opj_set_error_handler, (opj_codec_t* codec, opj_msg_callback callback, void* userData),
    (codec, callback, userData))
TOVIFAX_LAZY_BIND(OPJ_BOOL, opj_set_info_handler, (opj_codec_t* codec, opj_msg_callback callback, void* userData),
    (codec, callback, userData))
TOVIFAX_LAZY_BIND(OPJ_BOOL, opj_set_warning_handler, (opj_codec_t* codec, opj_msg_callback callback, void* userData),
    (codec, callback, userData))
TOVIFAX_LAZY_BIND(OPJ_BOOL, opj_setup_decoder, (opj_codec_t* codec, opj_dparameters_t* parameters), (codec, parameters))
TOVIFAX_LAZY_BIND(OPJ_BOOL, opj_setup_encoder, (opj_codec_t* codec, opj_cparameters_t* parameters, opj_image_t* image),
    (codec, parameters, image))
TOVIFAX_LAZY_BIND(OPJ_BOOL, opj_start_compress, (opj_codec_t* codec, opj_image_t* image, opj_stream_t* stream),
    (codec, image, stream))
TOVIFAX_LAZY_BIND(opj_stream_t*, opj_stream_create, (OPJ_SIZE_T bufferSize, OPJ_BOOL isInput), (bufferSize, isInput))
TOVIFAX_LAZY_BIND(void, opj_stream_destroy, (opj_stream_t* stream), (stream))
TOVIFAX_LAZY_BIND(void, opj_stream_set_read_function, (opj_stream_t* stream, opj_stream_read_fn function), (stream, function))
TOVIFAX_LAZY_BIND(void, opj_stream_set_seek_function, (opj_stream_t* stream, opj_stream_seek_fn function), (stream, function))
TOVIFAX_LAZY_BIND(void, opj_stream_set_skip_function, (opj_stream_t* stream, opj_stream_skip_fn function), (stream, function))
TOVIFAX_LAZY_BIND(void, opj_stream_set_user_data, (opj_stream_t* stream, void* data, opj_stream_free_user_data_fn function),
    (stream, data, function))
TOVIFAX_LAZY_BIND(void, opj_stream_set_user_data_length, (opj_stream_t* stream, OPJ_UINT64 length), (stream, length))
TOVIFAX_LAZY_BIND(void, opj_stream_set_write_function, (opj_stream_t* stream, opj_stream_write_fn function), (stream, function))
