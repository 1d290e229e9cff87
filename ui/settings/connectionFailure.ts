// Says in Chinese why a model server could not be reached. The web view's own
// request fails with one bare text ("Load failed") whatever went wrong, so an
// https address is tried once more through the host, without the key, whose
// error tells a missing name from a refused connection or a bad certificate.
import { reasonFromHostError } from "../ai";
import { httpRequest } from "../bridge/http";

const hostOf = (url: string) => {
  try {
    return new URL(url).host;
  } catch {
    return url;
  }
};

/** Why a request to `url` that the web view could not make failed. */
export async function reasonUnreachable(url: string): Promise<string> {
  const host = hostOf(url);
  if (!url.startsWith("https://")) return `无法连接到 ${host}：服务没有运行，或地址、端口不对`;
  try {
    const response = await httpRequest({ url, method: "GET" });
    await response.cancel();
    return `服务器 ${host} 可以连接，但拒绝了程序的请求（可能是跨域限制或代理）`;
  } catch (error) {
    return reasonFromHostError(host, error);
  }
}
