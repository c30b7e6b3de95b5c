#pragma once

// What a remark of the shop's copy of the journal is about: no failure, but for the operator
// to see. The journal tells it; both front ends show it.
enum class ShopRemarkKind {
  Unencrypted,    // the connection to the shop's server is not encrypted and leaves this computer
  RecordLeftOut,  // a record the server refused, or that is damaged, is not sent or not offered
};
