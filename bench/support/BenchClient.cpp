/*
 * Members initialise in declaration order, so m_home sets the environment before m_app reads it.
 */
#include "BenchClient.h"

BenchClient::BenchClient(int& argc, char** argv) : m_app(argc, argv) {}

BenchClient::BenchClient(int& argc, char** argv, const UserInfo_s& user) : m_app(argc, argv), m_logOn(user) {}
