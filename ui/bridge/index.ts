export { invoke, type InvokeOptions } from "./invoke";
export { hasHostBridge, setTransport, type BridgeRequest, type Transport } from "./transport";
export { BridgeError, isRefusal, reasonText, type BridgeErrorKind } from "./bridgeError";
