#pragma once
// The stored-file cipher as the cryptography library's own filter pipeline runs it (hexadecimal
// coder around the legacy encryptor with its code, byte by byte through each stage): the baseline
// that the cipher and the benchmarks whose work includes it are measured against.
#include <string>

std::string PipelineEncrypt(const std::string& phrase, const std::string& plain);
std::string PipelineDecrypt(const std::string& phrase, const std::string& text);
