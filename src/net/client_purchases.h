// The client's purchases in an online game, where the server keeps the gangs'
// money and stock: the request (74) for one weapon or one gram of a drug, and
// the server's answer (75), which sets the local gang's money, its stock of the
// row and the drug's offer, and says what happened.
#pragma once

#include <cstdint>

struct PurchaseResultPacket;

// Message 74 for the local gang: `kind` is a PurchaseKind, `row` the weapon-table
// row or the drug. Nothing while not connected.
void SendPurchaseRequest(uint8_t kind, int32_t row);
// Message 75. An answer for a row outside the shops or with values out of range
// is refused with a log line and changes nothing.
void HandlePurchaseResult(const PurchaseResultPacket& m);
